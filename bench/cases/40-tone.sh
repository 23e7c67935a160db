# TONECUT and TONEPACK, each palette method, on the pictures and on a
# colour-rich 4000x3000 plasma picture, against ImageMagick -colors 256 with
# and without dithering (and its ordered dither to 8 x 8 x 4 levels); for
# median cut against netpbm's pnmcolormap 256 + pnmremap with and without
# -fs; and TONEPACK without dithering against giflib's gif2rgb, which
# quantises the raw RGB pixels (a median cut, no dithering) and encodes
# them.  netpbm needs over a minute per run on the plasma picture and over
# ten on noise, so it is timed on the plasma picture's median-cut rows only.
if [ ! -f plasma.img ]; then
  "$CONVERT" -seed 7 -size 4000x3000 plasma:fractal -depth 8 plasma.ppm
  "$TOOLS/ppm2img" plasma.ppm plasma.img >/dev/null
fi
for pic in $PICTURES plasma; do
  label=$(picture "$pic")
  read -r w h < <(dims "$pic")
  [ -f "$pic.rgb" ] || tail -c $((w * h * 3)) "$pic.ppm" > "$pic.rgb"
  gif2rgb="gif2rgb -c 8 -s $w $h -1 $pic.rgb > out.gif"
  netpbm=() netpbm_fs=()
  if [ "$pic" = plasma ]; then
    remap="pnmcolormap 256 $pic.ppm 2>/dev/null > ${pic}_map.ppm && pnmremap -mapfile=${pic}_map.ppm"
    netpbm=(-- pnmremap "$remap -nofs $pic.ppm 2>/dev/null > out.ppm")
    netpbm_fs=(-- pnmremap-fs "$remap -fs $pic.ppm 2>/dev/null > out.ppm")
  fi
  bench "tonecut popularity $label" "$pic.img" -- "$BIN/tonecut $pic.img out.pcx" \
    -- convert "$CONVERT $pic.ppm -dither None -colors 256 out.pcx"
  bench "tonecut median cut $label" "$pic.img" -- "$BIN/tonecut -m $pic.img out.pcx" \
    "${netpbm[@]}" \
    -- convert "$CONVERT $pic.ppm -dither None -colors 256 out.pcx"
  bench "tonecut median cut -d $label" "$pic.img" -- "$BIN/tonecut -d -m $pic.img out.pcx" \
    "${netpbm_fs[@]}" \
    -- convert "$CONVERT $pic.ppm -dither FloydSteinberg -colors 256 out.pcx"
  bench "tonecut 8x8x4 -o -r 8 $label" "$pic.img" -- "$BIN/tonecut -o -r 8 -f 1 $pic.img out.pcx" \
    -- convert "$CONVERT $pic.ppm -ordered-dither o8x8,8,8,4 out.pcx"
  bench "tonecut 6x7x6 -d $label" "$pic.img" -- "$BIN/tonecut -d -f 2 $pic.img out.pcx" \
    -- convert "$CONVERT $pic.ppm -dither FloydSteinberg -colors 256 out.pcx"
  bench "tonepack popularity $label" "$pic.img" -- "$BIN/tonepack $pic.img out.gif" \
    -- convert "$CONVERT $pic.ppm -dither None -colors 256 out.gif" \
    -- gif2rgb "$gif2rgb"
  bench "tonepack median cut $label" "$pic.img" -- "$BIN/tonepack -m $pic.img out.gif" \
    -- convert "$CONVERT $pic.ppm -dither None -colors 256 out.gif" \
    -- gif2rgb "$gif2rgb"
  bench "tonepack median cut -d $label" "$pic.img" -- "$BIN/tonepack -d -m $pic.img out.gif" \
    -- convert "$CONVERT $pic.ppm -dither FloydSteinberg -colors 256 out.gif"
  bench "tonepack 8x8x4 -o -r 8 $label" "$pic.img" -- "$BIN/tonepack -o -r 8 -f 1 $pic.img out.gif" \
    -- convert "$CONVERT $pic.ppm -ordered-dither o8x8,8,8,4 out.gif"
done
