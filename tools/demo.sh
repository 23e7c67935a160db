#!/usr/bin/env bash
# The toolkit's main job on a sample picture it makes itself: installs what is
# missing, builds, generates a 640x480 test card, runs the programs on it and
# lists the results in ./results.  Each step is a script in tools/demo.d,
# run in name order with $BIN (programs), $TOOLS (test utilities) and $OUT
# (the results folder, the working directory of every step).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build >/dev/null

export BIN="$top/build/bin" TOOLS="$top/build/tools" OUT="$top/results"
rm -rf "$OUT"
mkdir -p "$OUT"
cd "$OUT"
"$TOOLS/mkpicture" card 640 480 card.ppm
"$TOOLS/ppm2img" card.ppm card.img >/dev/null
for step in "$top"/tools/demo.d/*.sh; do
  echo "== $(basename "$step" .sh)"
  # Console output of every program goes to a log beside its results.
  bash "$step" >"$(basename "$step" .sh).log" 2>&1 || { echo "step failed: see $OUT/$(basename "$step" .sh).log"; exit 1; }
done
# PNG copies of every picture for an ordinary viewer.
for ppm in *.ppm; do
  [ -e "$ppm" ] && /usr/bin/convert "$ppm" "${ppm%.ppm}.png"
done
echo
echo "Results in $OUT:"
ls -l "$OUT"
