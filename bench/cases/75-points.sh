# The point operations on the pictures against their closest peers:
# FLATSPAN against pnmhisteq, ImageMagick's -equalize and vips hist_equal
# (each on a gray picture, as FLATSPAN's output is gray); POWCURVE against
# pnmgamma, vips gamma and ImageMagick's -gamma; DUOMERGE (the picture and
# its mirror image) -min/-max against pamarith and -s against vips
# arithmetic (a^2 + b^2, square root, cast); CUTOFF against pamfunc and
# ImageMagick's -threshold, and with -s against the same clamps stretched
# from their smallest to their largest level by pnmnorm and by
# ImageMagick's -auto-level (the netpbm rows are pipelines, whose processes
# run side by side); FIVEBITS -c and its noise against pamfunc
# -andmask=0xf8 and vips boolean_const.
for pic in $PICTURES; do
  label=$(picture "$pic")
  m=$pic.flop
  if [ ! -f "$m.img" ]; then
    "$CONVERT" "$pic.ppm" -strip -flop "$m.ppm"
    "$TOOLS/ppm2img" "$m.ppm" "$m.img" >/dev/null
  fi
  [ -f "$pic.v" ] || vips copy "$pic.ppm" "$pic.v"
  [ -f "$m.v" ] || vips copy "$m.ppm" "$m.v"

  bench "flatspan $label" "$pic.img" -- "$BIN/flatspan $pic.img out.img" \
    -- pnmhisteq "ppmtopgm $pic.ppm | pnmhisteq > out.pgm" \
    -- convert "$CONVERT $pic.ppm -colorspace gray -equalize out.pgm" \
    -- vips "vips colourspace $pic.ppm g.v b-w && vips hist_equal g.v out.v"
  bench "powcurve 2.2 $label" "$pic.img" -- "$BIN/powcurve 2.2 $pic.img out.img" \
    -- pnmgamma "pnmgamma 2.2 $pic.ppm > out.ppm" \
    -- vips "vips gamma $pic.ppm out.v --exponent 2.2" \
    -- convert "$CONVERT $pic.ppm -gamma 2.2 out.ppm"
  bench "duomerge -min $label" "$pic.img $m.img" -- "$BIN/duomerge -min $pic.img $m.img out.img" \
    -- pamarith "pamarith -minimum $pic.ppm $m.ppm > out.ppm"
  bench "duomerge -max $label" "$pic.img $m.img" -- "$BIN/duomerge -max $pic.img $m.img out.img" \
    -- pamarith "pamarith -maximum $pic.ppm $m.ppm > out.ppm"
  bench "duomerge -s $label" "$pic.img $m.img" -- "$BIN/duomerge -s $pic.img $m.img out.img" \
    -- vips "vips multiply $pic.v $pic.v a2.v && vips multiply $m.v $m.v b2.v && vips add a2.v b2.v s.v && vips math2_const s.v r.v pow 0.5 && vips cast r.v out.v uchar"
  bench "cutoff $label" "$pic.img" -- "$BIN/cutoff -u 200 -uc -l 40 -lc $pic.img out.img" \
    -- pamfunc "ppmtopgm $pic.ppm | pamfunc -max=200 | pamfunc -min=40 > out.pgm" \
    -- convert "$CONVERT $pic.ppm -colorspace gray -threshold 50% out.pgm"
  bench "cutoff -s $label" "$pic.img" -- "$BIN/cutoff -s -u 200 -uc -l 40 -lc $pic.img out.img" \
    -- pnmnorm "ppmtopgm $pic.ppm | pamfunc -max=200 | pamfunc -min=40 | pnmnorm -bpercent=0 -wpercent=0 > out.pgm 2>/dev/null" \
    -- convert "$CONVERT $pic.ppm -colorspace gray -level 40,200 -auto-level out.pgm"
  bench "fivebits -c $label" "$pic.img" -- "$BIN/fivebits -c $pic.img out.img" \
    -- pamfunc "pamfunc -andmask=0xf8 $pic.ppm > out.ppm" \
    -- vips "vips boolean_const $pic.v out.v and 248"
  bench "fivebits -n 4 $label" "$pic.img" -- "$BIN/fivebits -n 4 $pic.img out.img" \
    -- pamfunc "pamfunc -andmask=0xf8 $pic.ppm > out.ppm" \
    -- vips "vips boolean_const $pic.v out.v and 248"
done
rm -f g.v a2.v b2.v s.v r.v
