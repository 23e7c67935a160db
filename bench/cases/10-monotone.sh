# MONOTONE against ppmtopgm, vips bandmean and ImageMagick's average grayscale.
for pic in $PICTURES; do
  bench "monotone $(picture "$pic")" "$pic.img" -- "$BIN/monotone $pic.img out.img" \
    -- ppmtopgm "ppmtopgm $pic.ppm > out.pgm" \
    -- vips "vips bandmean $pic.ppm out.v" \
    -- convert "$CONVERT $pic.ppm -grayscale average out.ppm"
done
