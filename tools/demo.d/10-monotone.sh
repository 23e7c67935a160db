# MONOTONE: the test card in gray.
set -e
"$BIN/monotone" card.img gray.img
"$TOOLS/img2ppm" gray.img gray.ppm
