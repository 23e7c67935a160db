# MONOTONE against ppmtopgm, vips bandmean and ImageMagick's average grayscale.
for kind in smooth noise; do
  bench "monotone $kind 4000x3000" -- "$BIN/monotone $kind.img out.img" \
    -- ppmtopgm "ppmtopgm $kind.ppm > out.pgm" \
    -- vips "vips bandmean $kind.ppm out.v" \
    -- convert "$CONVERT $kind.ppm -grayscale average out.ppm"
done
