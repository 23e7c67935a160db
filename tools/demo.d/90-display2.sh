# HUESPIN and BARSCOPE, headless.  HUESPIN shows the test card as a gray
# PCX (TONECUT's fixed gray palette: index = gray level) and rotates its ramp
# a few steps to the right and one back; BARSCOPE charts the histograms that
# FLATSPAN saved in its step (hist_old.txt, hist_new.txt), at scale 1 and 4.
# Every screen snapshot is saved as PNG.
set -e

# Runs a headless display program with the script $SCRIPT; its snapshot
# NNN-REASON becomes $1-REASON.png (the one taken at closing is dropped).
snapshots() {
  local name=$1 prog=$2
  shift 2
  rm -rf "snap-$name"
  VYN_HEADLESS_SCRIPT="$SCRIPT" VYN_HEADLESS_SNAPSHOTS="snap-$name" "$BIN/$prog-headless" "$@"
  for png in "snap-$name"/*.png; do
    local reason
    reason=$(basename "$png" .png)
    reason=${reason#*-}
    [ "$reason" = close ] || cp "$png" "$name-$reason.png"
  done
  rm -rf "snap-$name"
}

"$BIN/tonecut" -f 0 card.img spin_card.pcx
# "wait 1" lets the key's step finish before the snapshot is taken.
SCRIPT="wait 1 snap step00"
done_steps=0
for n in 4 8 16 32; do
  while [ "$done_steps" -lt "$n" ]; do
    SCRIPT="$SCRIPT right"
    done_steps=$((done_steps + 1))
  done
  SCRIPT="$SCRIPT wait 1 snap $(printf 'step%02d' "$n")"
done
SCRIPT="$SCRIPT left wait 1 snap step31 esc"
snapshots huespin-card huespin spin_card

if [ -f hist_old.txt ] && [ -f hist_new.txt ]; then
  SCRIPT=""
  snapshots barscope-hist barscope
  echo  # its console line has no line end
  snapshots barscope-hist-x4 barscope 4
  echo
else
  echo "BARSCOPE skipped: hist_old.txt and hist_new.txt are missing (FLATSPAN's step writes them)"
fi
