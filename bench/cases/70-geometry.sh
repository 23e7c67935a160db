# BOXFIT and the geometry routines (through geomtool) against vips, netpbm
# and ImageMagick.  Resampling: the 4000x3000 noise picture shrunk to a
# quarter and enlarged by 1.5, by the nearest pixel (vips resize with the
# nearest kernel, pamscale -nomix, ImageMagick -sample) and bilinearly (vips
# affine, ImageMagick -interpolative-resize; pamscale mixes, the nearest
# thing it has).  Rotation by 30 degrees of a 2000x1500 noise picture (vips
# similarity, ImageMagick's SRT distortion with a point filter, pnmrotate;
# the peers turn clockwise for positive angles, so they are given -30).
# Then flips, halving, doubling, a wrapped shift and a crop of the 4000x3000
# noise picture.
if [ ! -f noise2k.img ]; then
  "$TOOLS/mkpicture" noise 2000 1500 noise2k.ppm
  "$TOOLS/ppm2img" noise2k.ppm noise2k.img >/dev/null
fi

bench "boxfit shrink 1/4 nearest" -- "$BIN/boxfit -de 1000 750 noise.img out.img" \
  -- vips "vips resize noise.ppm out.v 0.25 --kernel nearest" \
  -- pamscale "pamscale -nomix -xsize 1000 -ysize 750 noise.ppm > out.ppm" \
  -- convert "$CONVERT noise.ppm -sample 1000x750! out.ppm"
bench "boxfit shrink 1/4 bilinear" -- "$BIN/boxfit -i -de 1000 750 noise.img out.img" \
  -- vips "vips affine noise.ppm out.v '0.25 0 0 0.25' --interpolate bilinear" \
  -- pamscale "pamscale -xsize 1000 -ysize 750 noise.ppm > out.ppm" \
  -- convert "$CONVERT noise.ppm -interpolative-resize 1000x750! out.ppm"
bench "boxfit enlarge 1.5 nearest" -- "$BIN/boxfit -de 6000 4500 noise.img out.img" \
  -- vips "vips resize noise.ppm out.v 1.5 --kernel nearest" \
  -- pamscale "pamscale -nomix -xsize 6000 -ysize 4500 noise.ppm > out.ppm" \
  -- convert "$CONVERT noise.ppm -sample 6000x4500! out.ppm"
bench "boxfit enlarge 1.5 bilinear" -- "$BIN/boxfit -i -de 6000 4500 noise.img out.img" \
  -- vips "vips affine noise.ppm out.v '1.5 0 0 1.5' --interpolate bilinear" \
  -- pamscale "pamscale -xsize 6000 -ysize 4500 noise.ppm > out.ppm" \
  -- convert "$CONVERT noise.ppm -interpolative-resize 6000x4500! out.ppm"

bench "rotate 30 nearest 2000x1500" -- "$TOOLS/geomtool rotate 30 0 0 0 0 noise2k.img out.img" \
  -- vips "vips similarity noise2k.ppm out.v --angle -30 --interpolate nearest" \
  -- convert "$CONVERT noise2k.ppm -filter point -interpolate nearest-neighbor +distort SRT -30 out.ppm" \
  -- pnmrotate "pnmrotate -noantialias 30 noise2k.ppm > out.ppm"
bench "rotate 30 bilinear 2000x1500" -- "$TOOLS/geomtool rotate 30 1 0 0 0 noise2k.img out.img" \
  -- vips "vips similarity noise2k.ppm out.v --angle -30 --interpolate bilinear" \
  -- convert "$CONVERT noise2k.ppm -filter point -interpolate bilinear +distort SRT -30 out.ppm" \
  -- pnmrotate "pnmrotate 30 noise2k.ppm > out.ppm"

bench "flip left-right 4000x3000" -- "$TOOLS/geomtool flip-h noise.img out.img" \
  -- vips "vips flip noise.ppm out.v horizontal" \
  -- pamflip "pamflip -lr noise.ppm > out.ppm" \
  -- convert "$CONVERT noise.ppm -flop out.ppm"
bench "flip top-bottom 4000x3000" -- "$TOOLS/geomtool flip-v noise.img out.img" \
  -- vips "vips flip noise.ppm out.v vertical" \
  -- pamflip "pamflip -tb noise.ppm > out.ppm" \
  -- convert "$CONVERT noise.ppm -flip out.ppm"
bench "halve 4000x3000" -- "$TOOLS/geomtool halve 1 1 noise.img out.img" \
  -- vips "vips shrink noise.ppm out.v 2 2" \
  -- pamscale "pamscale -reduce 2 noise.ppm > out.ppm" \
  -- convert "$CONVERT noise.ppm -scale 50% out.ppm"
bench "double 4000x3000" -- "$TOOLS/geomtool double 1 1 noise.img out.img" \
  -- vips "vips zoom noise.ppm out.v 2 2" \
  -- pamenlarge "pamenlarge 2 noise.ppm > out.ppm" \
  -- convert "$CONVERT noise.ppm -sample 200% out.ppm"
bench "translate wrap 4000x3000" -- "$TOOLS/geomtool translate 1000 700 1 noise.img out.img" \
  -- vips "vips wrap noise.ppm out.v --x 1000 --y 700" \
  -- convert "$CONVERT noise.ppm -roll +1000+700 out.ppm"
bench "crop 3000x2200 of 4000x3000" -- "$TOOLS/geomtool crop 500 400 3500 2600 noise.img out.img" \
  -- vips "vips extract_area noise.ppm out.v 500 400 3000 2200" \
  -- pamcut "pamcut -left 500 -top 400 -width 3000 -height 2200 noise.ppm > out.ppm" \
  -- convert "$CONVERT noise.ppm -crop 3000x2200+500+400 +repage out.ppm"
