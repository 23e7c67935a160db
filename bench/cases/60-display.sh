# SUNSHADE (headless) on a 4000x3000 height field against ImageMagick's
# shading with the same light (angle 150, 45 degrees up); MESAVIEW's drawing
# time for a 640x480 height field in every plot mode (no peer).
if [ ! -f height.img ]; then
  "$TOOLS/mkpicture" height 4000 3000 height.ppm
  "$TOOLS/ppm2img" height.ppm height.img >/dev/null
fi
if [ ! -f height640.img ]; then
  "$TOOLS/mkpicture" height 640 480 height640.ppm
  "$TOOLS/ppm2img" height640.ppm height640.img >/dev/null
fi
bench "sunshade height 4000x3000" -- "$BIN/sunshade-headless -la 150 -lt 45 height.img out.img" \
  -- convert "$CONVERT height.ppm -shade 150x45 out.ppm"
for mode in p w wh ws whs s sl; do
  bench "mesaview -$mode height 640x480" -- "$BIN/mesaview-headless -$mode -g 1.5 1.5 -h 0.5 height640.img"
done
