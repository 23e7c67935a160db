# TRUEIN, TRUEOUT, LZREADER and UNPACKER on the pictures against netpbm and
# ImageMagick reading or writing the same files.  TRUEIN reads our own
# top-down raw TGA and netpbm's bottom-up raw and run-length files; the GIF
# and PCX inputs are 256-colour versions of the pictures (img2pcx, then
# REPACKER), made once and not timed.
for pic in $PICTURES; do
  if [ ! -f "$pic.rle.tga" ]; then
    "$BIN/trueout" "$pic.img" "$pic.tga" >/dev/null
    pamtotga -rgb -norle "$pic.ppm" > "$pic.norle.tga" 2>/dev/null
    pamtotga -rgb "$pic.ppm" > "$pic.rle.tga" 2>/dev/null
  fi
  [ -f "$pic.pcx" ] || "$TOOLS/img2pcx" "$pic.img" "$pic.pcx" >/dev/null
  [ -f "$pic.gif" ] || "$BIN/repacker" "$pic.pcx" "$pic.gif" >/dev/null
  label=$(picture "$pic")
  for tga in "$pic.tga" "$pic.norle.tga" "$pic.rle.tga"; do
    bench "truein $tga ${label##* }" "$tga" -- "$BIN/truein $tga out.img" \
      -- tgatoppm "tgatoppm $tga > out.ppm" \
      -- convert "$CONVERT $tga out.ppm"
  done
  bench "trueout $label" "$pic.img" -- "$BIN/trueout $pic.img out.tga" \
    -- pamtotga "pamtotga -rgb -norle $pic.ppm > out.tga" \
    -- convert "$CONVERT $pic.ppm out.tga"
  bench "lzreader $label" "$pic.gif" -- "$BIN/lzreader $pic.gif out.img" \
    -- giftopnm "giftopnm $pic.gif > out.ppm" \
    -- convert "$CONVERT $pic.gif out.ppm"
  bench "unpacker $label" "$pic.pcx" -- "$BIN/unpacker $pic.pcx out.img" \
    -- pcxtoppm "pcxtoppm $pic.pcx > out.ppm" \
    -- convert "$CONVERT $pic.pcx out.ppm"
done
