# TRUEIN, TRUEOUT, LZREADER and UNPACKER on 4000x3000 pictures against netpbm
# and ImageMagick reading or writing the same files.  TRUEIN reads our own
# top-down raw TGA and netpbm's bottom-up raw and run-length files; the GIF
# and PCX inputs are 256-colour versions of the pictures (img2pcx, then
# REPACKER), made once and not timed.
for kind in smooth noise; do
  if [ ! -f "$kind.tga" ]; then
    "$BIN/trueout" "$kind.img" "$kind.tga" >/dev/null
    pamtotga -rgb -norle "$kind.ppm" > "$kind.norle.tga" 2>/dev/null
    pamtotga -rgb "$kind.ppm" > "$kind.rle.tga" 2>/dev/null
  fi
  if [ ! -f "$kind.pcx" ]; then
    "$TOOLS/img2pcx" "$kind.img" "$kind.pcx" >/dev/null
  fi
  if [ ! -f "$kind.gif" ]; then
    "$BIN/repacker" "$kind.pcx" "$kind.gif" >/dev/null
  fi
  for tga in "$kind.tga" "$kind.norle.tga" "$kind.rle.tga"; do
    bench "truein $tga" -- "$BIN/truein $tga out.img" \
      -- tgatoppm "tgatoppm $tga > out.ppm" \
      -- convert "$CONVERT $tga out.ppm"
  done
  bench "trueout $kind 4000x3000" -- "$BIN/trueout $kind.img out.tga" \
    -- pamtotga "pamtotga -rgb -norle $kind.ppm > out.tga" \
    -- convert "$CONVERT $kind.ppm out.tga"
  bench "lzreader $kind 4000x3000" -- "$BIN/lzreader $kind.gif out.img" \
    -- giftopnm "giftopnm $kind.gif > out.ppm" \
    -- convert "$CONVERT $kind.gif out.ppm"
  bench "unpacker $kind 4000x3000" -- "$BIN/unpacker $kind.pcx out.img" \
    -- pcxtoppm "pcxtoppm $kind.pcx > out.ppm" \
    -- convert "$CONVERT $kind.pcx out.ppm"
done
