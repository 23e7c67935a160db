# BENDGRID, headless: a 320x200 gray PCX picture made from the test card,
# the mesh over it, one mesh point dragged with the mouse, and the picture
# warped along the edited mesh with the right button; the three screens are
# saved as PNG.
set -e
"$TOOLS/mkpicture" card 320 200 bend.ppm
"$TOOLS/ppm2img" bend.ppm bend.img >/dev/null
"$BIN/tonecut" -f 0 bend.img bend.pcx

# Press near the mesh point (182, 99), drag it to (200, 120), let go, warp,
# and end with Escape (one for the editor, one for the closing notice).
script="snap mesh; mouse 185 101; press left; wait 3; mouse 200 120; wait 3; release left;
  wait 2; snap dragged; press right; wait 2; release right; wait 2; snap warped; esc; esc"
rm -rf snap-bendgrid
VYN_HEADLESS_SCRIPT="$script" VYN_HEADLESS_SNAPSHOTS=snap-bendgrid "$BIN/bendgrid-headless" bend
for shot in mesh dragged warped; do
  cp snap-bendgrid/*-"$shot".png "bendgrid-$shot.png"
done
rm -rf snap-bendgrid
