# BOXFIT and the geometry routines on the test card: a shrink to a quarter,
# an enlargement of the disc with interpolation, the usage example's boxes
# (a box of the card squeezed into a taller box beside a black band), and
# through geomtool each other routine once: both flips, halving, doubling, a
# wrapped shift, a crop and a rotation by 30 degrees with interpolation.
# The flips done twice give back the card byte for byte.
set -e
"$BIN/boxfit" -de 160 120 card.img boxfit_shrink.img
"$BIN/boxfit" -i -sb 400 300 -se 520 390 -de 480 360 card.img boxfit_zoom.img
"$BIN/boxfit" -sb 20 50 -se 300 200 -db 100 0 -de 320 400 card.img boxfit_example.img
"$TOOLS/geomtool" flip-h card.img flip_h.img
"$TOOLS/geomtool" flip-v card.img flip_v.img
"$TOOLS/geomtool" flip-h flip_h.img flip_hh.img
"$TOOLS/geomtool" flip-v flip_v.img flip_vv.img
cmp card.img flip_hh.img
cmp card.img flip_vv.img
rm flip_hh.img flip_vv.img
"$TOOLS/geomtool" halve 1 1 card.img halve.img
"$TOOLS/geomtool" double 1 1 card.img double.img
"$TOOLS/geomtool" translate 200 -120 1 card.img translate.img
"$TOOLS/geomtool" crop 300 200 560 440 card.img crop.img
"$TOOLS/geomtool" rotate 30 1 0 0 0 card.img rotate.img
for f in boxfit_shrink boxfit_zoom boxfit_example flip_h flip_v halve double translate crop rotate; do
  "$TOOLS/img2ppm" "$f.img" "$f.ppm"
done
