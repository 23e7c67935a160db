# SOFTLENS and KERNAPP: the test card blurred (sigma 3), its edges (Laplacian
# magnitude) and sharpened, with the example filter files from programs/kernapp/filters.
set -e
filters="$(cd "$(dirname "$0")/../.." && pwd)/programs/kernapp/filters"
"$BIN/softlens" 3 card.img blur.img
"$BIN/kernapp" "$filters/edge.flt" card.img edge.img
"$BIN/kernapp" "$filters/sharpen.flt" card.img sharpen.img
for f in blur edge sharpen; do
  "$TOOLS/img2ppm" "$f.img" "$f.ppm"
done
