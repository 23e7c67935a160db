# BENDGRID's two-pass warp of a 320x200 picture along the mesh with one
# point dragged, timed alone (no peer tool warps along a spline mesh): one
# warp a run, as after one press of the right button, and the mean of 200
# warps without the start-up.  It must stay well under the editor's 20 ms
# poll for a warp to feel instant.
if [ ! -f bend320.pcx ]; then
  "$TOOLS/mkpicture" card 320 200 bend320.ppm
  "$TOOLS/ppm2img" bend320.ppm bend320.img >/dev/null
  "$BIN/tonecut" -f 0 bend320.img bend320.pcx >/dev/null
fi
bench "bendgrid warp 320x200, one" - -- "$TOOLS/warpbench bend320.pcx 1"
echo "    $("$TOOLS/warpbench" bend320.pcx 200 2>/dev/null | tail -n 1)"
