# ISOTRACE: the outline of the test card's disc (gray 144, the mean of its
# colour 240, 160, 32) traced from the disc's centre, in the default colour
# bytes 0, 0, 255 (red) on black.
set -e
"$BIN/isotrace" -l 140 -u 150 -s 480 384 card.img contour.img
"$TOOLS/img2ppm" contour.img contour.ppm
