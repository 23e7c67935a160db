# CUTOFF, DUOMERGE, POWCURVE, FLATSPAN and FIVEBITS on the test card: a
# threshold to white, a clamped and stretched threshold, the power curve at
# gamma 1.8 (its scale of 10 maps 255 to 217), the equalised gray card with
# its three histogram files (hist_old.txt, hist_eq.txt and hist_new.txt,
# left here for BARSCOPE), the card combined with its equalised copy by MIN,
# MAX and root-sum-square, and the card in 15-bit colour, cut and dithered.
set -e
"$BIN/cutoff" -u 200 -uw -l 40 card.img cut_white.img
"$BIN/cutoff" -s -u 160 -uc -l 30 -lc card.img cut_stretch.img
"$BIN/powcurve" 1.8 card.img gamma.img
"$BIN/flatspan" -s card.img flat.img
"$BIN/duomerge" -min card.img flat.img merge_min.img
"$BIN/duomerge" -max card.img flat.img merge_max.img
"$BIN/duomerge" -s card.img flat.img merge_rss.img
"$BIN/fivebits" -c card.img five_cut.img
"$BIN/fivebits" -n 4 card.img five_noise.img
for f in cut_white cut_stretch gamma flat merge_min merge_max merge_rss five_cut five_noise; do
  "$TOOLS/img2ppm" "$f.img" "$f.ppm"
done
