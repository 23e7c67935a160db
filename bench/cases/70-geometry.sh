# BOXFIT and the geometry routines (through geomtool) on the pictures
# against vips, netpbm and ImageMagick.  Resampling: each picture shrunk to
# a quarter and enlarged by 1.5, by the nearest pixel (vips resize with the
# nearest kernel, pamscale -nomix, ImageMagick -sample) and bilinearly (vips
# affine, ImageMagick -interpolative-resize; pamscale mixes, the nearest
# thing it has).  Rotation by 30 degrees (vips similarity, ImageMagick's
# SRT distortion with a point filter, pnmrotate; the peers turn clockwise
# for positive angles, so they are given -30).  Then flips, halving,
# doubling, a wrapped shift by a quarter of each side and a crop of the
# middle.
for pic in $PICTURES; do
  label=$(picture "$pic")
  read -r w h < <(dims "$pic")
  qw=$((w / 4)) qh=$((h / 4)) ew=$((w * 3 / 2)) eh=$((h * 3 / 2))
  bench "boxfit shrink 1/4 nearest $label" "$pic.img" -- "$BIN/boxfit -de $qw $qh $pic.img out.img" \
    -- vips "vips resize $pic.ppm out.v 0.25 --kernel nearest" \
    -- pamscale "pamscale -nomix -xsize $qw -ysize $qh $pic.ppm > out.ppm" \
    -- convert "$CONVERT $pic.ppm -sample ${qw}x$qh! out.ppm"
  bench "boxfit shrink 1/4 bilinear $label" "$pic.img" -- "$BIN/boxfit -i -de $qw $qh $pic.img out.img" \
    -- vips "vips affine $pic.ppm out.v '0.25 0 0 0.25' --interpolate bilinear" \
    -- pamscale "pamscale -xsize $qw -ysize $qh $pic.ppm > out.ppm" \
    -- convert "$CONVERT $pic.ppm -interpolative-resize ${qw}x$qh! out.ppm"
  bench "boxfit enlarge 1.5 nearest $label" "$pic.img" -- "$BIN/boxfit -de $ew $eh $pic.img out.img" \
    -- vips "vips resize $pic.ppm out.v 1.5 --kernel nearest" \
    -- pamscale "pamscale -nomix -xsize $ew -ysize $eh $pic.ppm > out.ppm" \
    -- convert "$CONVERT $pic.ppm -sample ${ew}x$eh! out.ppm"
  bench "boxfit enlarge 1.5 bilinear $label" "$pic.img" -- "$BIN/boxfit -i -de $ew $eh $pic.img out.img" \
    -- vips "vips affine $pic.ppm out.v '1.5 0 0 1.5' --interpolate bilinear" \
    -- pamscale "pamscale -xsize $ew -ysize $eh $pic.ppm > out.ppm" \
    -- convert "$CONVERT $pic.ppm -interpolative-resize ${ew}x$eh! out.ppm"

  bench "rotate 30 nearest $label" "$pic.img" -- "$TOOLS/geomtool rotate 30 0 0 0 0 $pic.img out.img" \
    -- vips "vips similarity $pic.ppm out.v --angle -30 --interpolate nearest" \
    -- convert "$CONVERT $pic.ppm -filter point -interpolate nearest-neighbor +distort SRT -30 out.ppm" \
    -- pnmrotate "pnmrotate -noantialias 30 $pic.ppm > out.ppm"
  bench "rotate 30 bilinear $label" "$pic.img" -- "$TOOLS/geomtool rotate 30 1 0 0 0 $pic.img out.img" \
    -- vips "vips similarity $pic.ppm out.v --angle -30 --interpolate bilinear" \
    -- convert "$CONVERT $pic.ppm -filter point -interpolate bilinear +distort SRT -30 out.ppm" \
    -- pnmrotate "pnmrotate 30 $pic.ppm > out.ppm"

  bench "flip left-right $label" "$pic.img" -- "$TOOLS/geomtool flip-h $pic.img out.img" \
    -- vips "vips flip $pic.ppm out.v horizontal" \
    -- pamflip "pamflip -lr $pic.ppm > out.ppm" \
    -- convert "$CONVERT $pic.ppm -flop out.ppm"
  bench "flip top-bottom $label" "$pic.img" -- "$TOOLS/geomtool flip-v $pic.img out.img" \
    -- vips "vips flip $pic.ppm out.v vertical" \
    -- pamflip "pamflip -tb $pic.ppm > out.ppm" \
    -- convert "$CONVERT $pic.ppm -flip out.ppm"
  bench "halve $label" "$pic.img" -- "$TOOLS/geomtool halve 1 1 $pic.img out.img" \
    -- vips "vips shrink $pic.ppm out.v 2 2" \
    -- pamscale "pamscale -reduce 2 $pic.ppm > out.ppm" \
    -- convert "$CONVERT $pic.ppm -scale 50% out.ppm"
  bench "double $label" "$pic.img" -- "$TOOLS/geomtool double 1 1 $pic.img out.img" \
    -- vips "vips zoom $pic.ppm out.v 2 2" \
    -- pamenlarge "pamenlarge 2 $pic.ppm > out.ppm" \
    -- convert "$CONVERT $pic.ppm -sample 200% out.ppm"
  bench "translate wrap $label" "$pic.img" -- "$TOOLS/geomtool translate $qw $qh 1 $pic.img out.img" \
    -- vips "vips wrap $pic.ppm out.v --x $qw --y $qh" \
    -- convert "$CONVERT $pic.ppm -roll +$qw+$qh out.ppm"
  cw=$((w * 3 / 4)) ch=$((h * 3 / 4)) cx=$((w / 8)) cy=$((h / 8))
  bench "crop ${cw}x$ch of $label" "$pic.img" -- "$TOOLS/geomtool crop $cx $cy $((cx + cw)) $((cy + ch)) $pic.img out.img" \
    -- vips "vips extract_area $pic.ppm out.v $cx $cy $cw $ch" \
    -- pamcut "pamcut -left $cx -top $cy -width $cw -height $ch $pic.ppm > out.ppm" \
    -- convert "$CONVERT $pic.ppm -crop ${cw}x$ch+$cx+$cy +repage out.ppm"
done
