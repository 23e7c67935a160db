# MESAVIEW and SUNSHADE, headless: the test card and a generated height field
# as 3D plots (screen snapshots at the key wait, saved as PNG), and
# SUNSHADE's lit relief of both, written as IMG and shown.
set -e
"$TOOLS/mkpicture" height 160 120 height.ppm
"$TOOLS/ppm2img" height.ppm height.img >/dev/null
"$TOOLS/mkpicture" height 640 480 height640.ppm
"$TOOLS/ppm2img" height640.ppm height640.img >/dev/null

# Runs a headless display program; its screen at the key wait becomes $1.png.
show() {
  local name=$1 prog=$2
  shift 2
  rm -rf "snap-$name"
  VYN_HEADLESS_SCRIPT="" VYN_HEADLESS_SNAPSHOTS="snap-$name" "$BIN/$prog-headless" "$@"
  cp "snap-$name/001-key.png" "$name.png"
  rm -rf "snap-$name"
}

show mesaview-card-surface mesaview -s -g 1.2 1.2 -h 0.5 -ca 30 -cd 200 card.img
for mode in p w wh ws whs s sl; do
  show "mesaview-height-$mode" mesaview "-$mode" -g 4 4 -h 1 -ca 20 -cd 180 -cs 40 height.img
done

show sunshade-height-screen sunshade -ca 20 -cd 230 height640.img height-relief.img
"$TOOLS/img2ppm" height-relief.img height-relief.ppm
show sunshade-card-screen sunshade -ca 20 -cd 230 -lt 45 card.img card-relief.img
"$TOOLS/img2ppm" card-relief.img card-relief.ppm
