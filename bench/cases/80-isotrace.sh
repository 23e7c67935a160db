# ISOTRACE (pictures of at most 640x480): load, trace and save of a 640x480
# comb (1-pixel teeth on every other column, joined along the first line),
# whose contour runs up and down every tooth (306,559 steps); a trace in a
# noise picture that never returns to its start and runs to the step cap
# (8 x 640 x 480 steps); and a trace of the dark band around the centre of
# each of the pictures small enough.  No peer computes the same chain: the
# times stand alone.
if [ ! -f comb640.img ]; then
  python3 -c '
import sys
w, h = 640, 480
px = bytearray()
for y in range(h):
    for x in range(w):
        v = 0 if y == 0 or (x % 2 == 0 and y < h - 1) else 255
        px += bytes((v, v, v))
sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (w, h) + px)' > comb640.ppm
  "$TOOLS/ppm2img" comb640.ppm comb640.img >/dev/null
fi
if [ ! -f noise640.img ]; then
  "$TOOLS/mkpicture" noise 640 480 noise640.ppm
  "$TOOLS/ppm2img" noise640.ppm noise640.img >/dev/null
fi
bench "isotrace $(picture comb640)" comb640.img -- "$BIN/isotrace -u 0 -s 0 0 comb640.img out.img"
bench "isotrace $(picture noise640) to the cap" noise640.img -- "$BIN/isotrace -l 0 -u 120 noise640.img out.img || true"
for pic in $PICTURES; do
  read -r w h < <(dims "$pic")
  if [ "$w" -le 640 ] && [ "$h" -le 480 ]; then
    bench "isotrace $(picture "$pic")" "$pic.img" -- "$BIN/isotrace -l 0 -u 120 $pic.img out.img || true"
  fi
done
