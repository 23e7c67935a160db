# SUNSHADE (headless) on a 4000x3000 height field and on the pictures (their
# gray as height) against ImageMagick's shading with the same light (angle
# 150, 45 degrees up); MESAVIEW's drawing time for a 640x480 height field in
# every plot mode and for the small photographs in the shaded mode (no peer).
if [ ! -f height.img ]; then
  "$TOOLS/mkpicture" height 4000 3000 height.ppm
  "$TOOLS/ppm2img" height.ppm height.img >/dev/null
fi
if [ ! -f height640.img ]; then
  "$TOOLS/mkpicture" height 640 480 height640.ppm
  "$TOOLS/ppm2img" height640.ppm height640.img >/dev/null
fi
for pic in height $PICTURES; do
  bench "sunshade $(picture "$pic")" "$pic.img" -- "$BIN/sunshade-headless -la 150 -lt 45 $pic.img out.img" \
    -- convert "$CONVERT $pic.ppm -shade 150x45 out.ppm"
done
for mode in p w wh ws whs s sl; do
  bench "mesaview -$mode $(picture height640)" - -- "$BIN/mesaview-headless -$mode -g 1.5 1.5 -h 0.5 height640.img"
done
for pic in $PICTURES; do
  case $pic in
    *-small) bench "mesaview -s $(picture "$pic")" - -- "$BIN/mesaview-headless -s -g 1.5 1.5 -h 0.5 $pic.img" ;;
  esac
done
