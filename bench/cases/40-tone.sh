# TONECUT and TONEPACK on a colour-rich 4000x3000 plasma picture, each
# palette method, against ImageMagick -colors 256 with and without dithering
# (and its ordered dither to 8 x 8 x 4 levels), and for median cut against
# netpbm's pnmcolormap 256 + pnmremap with and without -fs.  netpbm needs
# over a minute per run here, so it is timed on the median-cut rows only.
if [ ! -f plasma.img ]; then
  "$CONVERT" -seed 7 -size 4000x3000 plasma:fractal -depth 8 plasma.ppm
  "$TOOLS/ppm2img" plasma.ppm plasma.img >/dev/null
fi
netpbm="pnmcolormap 256 plasma.ppm 2>/dev/null > plasma_map.ppm && pnmremap -mapfile=plasma_map.ppm"
bench "tonecut popularity plasma" -- "$BIN/tonecut plasma.img out.pcx" \
  -- convert "$CONVERT plasma.ppm -dither None -colors 256 out.pcx"
bench "tonecut median cut plasma" -- "$BIN/tonecut -m plasma.img out.pcx" \
  -- pnmremap "$netpbm -nofs plasma.ppm 2>/dev/null > out.ppm" \
  -- convert "$CONVERT plasma.ppm -dither None -colors 256 out.pcx"
bench "tonecut median cut -d plasma" -- "$BIN/tonecut -d -m plasma.img out.pcx" \
  -- pnmremap-fs "$netpbm -fs plasma.ppm 2>/dev/null > out.ppm" \
  -- convert "$CONVERT plasma.ppm -dither FloydSteinberg -colors 256 out.pcx"
bench "tonecut 8x8x4 -o -r 8 plasma" -- "$BIN/tonecut -o -r 8 -f 1 plasma.img out.pcx" \
  -- convert "$CONVERT plasma.ppm -ordered-dither o8x8,8,8,4 out.pcx"
bench "tonecut 6x7x6 -d plasma" -- "$BIN/tonecut -d -f 2 plasma.img out.pcx" \
  -- convert "$CONVERT plasma.ppm -dither FloydSteinberg -colors 256 out.pcx"
bench "tonepack popularity plasma" -- "$BIN/tonepack plasma.img out.gif" \
  -- convert "$CONVERT plasma.ppm -dither None -colors 256 out.gif"
bench "tonepack median cut -d plasma" -- "$BIN/tonepack -d -m plasma.img out.gif" \
  -- convert "$CONVERT plasma.ppm -dither FloydSteinberg -colors 256 out.gif"
bench "tonepack 8x8x4 -o -r 8 plasma" -- "$BIN/tonepack -o -r 8 -f 1 plasma.img out.gif" \
  -- convert "$CONVERT plasma.ppm -ordered-dither o8x8,8,8,4 out.gif"
