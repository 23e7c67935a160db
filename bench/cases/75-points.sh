# The point operations on 4000x3000 pictures against their closest peers:
# FLATSPAN against pnmhisteq, ImageMagick's -equalize and vips hist_equal
# (each on a gray picture, as FLATSPAN's output is gray); POWCURVE against
# pnmgamma, vips gamma and ImageMagick's -gamma; DUOMERGE -min/-max against
# pamarith and -s against vips arithmetic (a^2 + b^2, square root, cast);
# CUTOFF against pamfunc and ImageMagick's -threshold, and with -s against
# the same clamps stretched from their smallest to their largest level by
# pnmnorm and by ImageMagick's -auto-level (the netpbm rows are pipelines,
# whose processes run side by side);
# FIVEBITS -c and its noise against pamfunc -andmask=0xf8 and vips
# boolean_const.
if [ ! -f noise2.img ]; then
  "$CONVERT" noise.ppm -flop noise2.ppm
  "$TOOLS/ppm2img" noise2.ppm noise2.img >/dev/null
fi
[ -f noise.pgm ] || ppmtopgm noise.ppm > noise.pgm
[ -f noise.v ] || vips copy noise.ppm noise.v
[ -f noise2.v ] || vips copy noise2.ppm noise2.v

for kind in smooth noise; do
  bench "flatspan $kind 4000x3000" -- "$BIN/flatspan $kind.img out.img" \
    -- pnmhisteq "ppmtopgm $kind.ppm | pnmhisteq > out.pgm" \
    -- convert "$CONVERT $kind.ppm -colorspace gray -equalize out.pgm" \
    -- vips "vips colourspace $kind.ppm g.v b-w && vips hist_equal g.v out.v"
done
bench "powcurve 2.2 noise 4000x3000" -- "$BIN/powcurve 2.2 noise.img out.img" \
  -- pnmgamma "pnmgamma 2.2 noise.ppm > out.ppm" \
  -- vips "vips gamma noise.ppm out.v --exponent 2.2" \
  -- convert "$CONVERT noise.ppm -gamma 2.2 out.ppm"
bench "duomerge -min noise 4000x3000" -- "$BIN/duomerge -min noise.img noise2.img out.img" \
  -- pamarith "pamarith -minimum noise.ppm noise2.ppm > out.ppm"
bench "duomerge -max noise 4000x3000" -- "$BIN/duomerge -max noise.img noise2.img out.img" \
  -- pamarith "pamarith -maximum noise.ppm noise2.ppm > out.ppm"
bench "duomerge -s noise 4000x3000" -- "$BIN/duomerge -s noise.img noise2.img out.img" \
  -- vips "vips multiply noise.v noise.v a2.v && vips multiply noise2.v noise2.v b2.v && vips add a2.v b2.v s.v && vips math2_const s.v r.v pow 0.5 && vips cast r.v out.v uchar"
bench "cutoff noise 4000x3000" -- "$BIN/cutoff -u 200 -uc -l 40 -lc noise.img out.img" \
  -- pamfunc "ppmtopgm noise.ppm | pamfunc -max=200 | pamfunc -min=40 > out.pgm" \
  -- convert "$CONVERT noise.ppm -colorspace gray -threshold 50% out.pgm"
bench "cutoff -s noise 4000x3000" -- "$BIN/cutoff -s -u 200 -uc -l 40 -lc noise.img out.img" \
  -- pnmnorm "ppmtopgm noise.ppm | pamfunc -max=200 | pamfunc -min=40 | pnmnorm -bpercent=0 -wpercent=0 > out.pgm 2>/dev/null" \
  -- convert "$CONVERT noise.ppm -colorspace gray -level 40,200 -auto-level out.pgm"
bench "fivebits -c noise 4000x3000" -- "$BIN/fivebits -c noise.img out.img" \
  -- pamfunc "pamfunc -andmask=0xf8 noise.ppm > out.ppm" \
  -- vips "vips boolean_const noise.v out.v and 248"
bench "fivebits -n 4 noise 4000x3000" -- "$BIN/fivebits -n 4 noise.img out.img" \
  -- pamfunc "pamfunc -andmask=0xf8 noise.ppm > out.ppm" \
  -- vips "vips boolean_const noise.v out.v and 248"
