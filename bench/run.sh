#!/usr/bin/env bash
# Benchmarks the programs against peer tools, single thread.  Builds in
# Release, makes the pictures once (not timed), then sources every
# bench/cases/*.sh in name order.  A case calls
#   bench NAME INPUTS -- our command -- peer-label peer command [-- peer-label peer command ...]
# (commands are single strings run by bash in $WORK) and gets a table row of
# median times and our ratio to each peer.  INPUTS are the files our command
# reads; the row's first column after ours is the I/O floor, `cat INPUTS` to
# a file, and our ratio to it ("-": no floor).  Not run by CI.
#
# The pictures every case loops over are $PICTURES: a smooth synthetic one
# (long runs), uniform noise (no runs), and two photographs from Debian's
# scikit-image package (apt-get download, unpacked into the work folder,
# nothing installed), scaled to 4000x3000 with a Lanczos filter and at
# their own size.  Each NAME has NAME.ppm and NAME.img; `picture NAME`
# gives the row label "NAME WxH", `dims NAME` the width and height.
#   BENCH_RUNS   runs per command (default 5)
#   BENCH_CASES  only the case files whose names match this pattern (default all)
#   BENCH_SUMS   a file to which every row appends the checksums of the
#                out.* files our command wrote, to compare builds
#   BENCH_OURS_ONLY=1  times our command alone (no floor, no peers)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
runs=${BENCH_RUNS:-5}
export MAGICK_THREAD_LIMIT=1 VIPS_CONCURRENCY=1 OMP_NUM_THREADS=1
bash tools/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVYN_TESTS=OFF >/dev/null
ninja -C build-release >/dev/null
export BIN="$top/build-release/bin" TOOLS="$top/build-release/tools"
export WORK="$top/bench/work"
export CONVERT=/usr/bin/convert
mkdir -p "$WORK"
cd "$WORK"

# ---- pictures ---------------------------------------------------------------

for kind in smooth noise; do
  if [ ! -f "$kind.img" ]; then
    "$TOOLS/mkpicture" "$kind" 4000 3000 "$kind.ppm"
    "$TOOLS/ppm2img" "$kind.ppm" "$kind.img" >/dev/null
  fi
done
PICTURES="smooth noise"

photos="astronaut chelsea"
data=skimage/usr/lib/python3/dist-packages/skimage/data
if [ ! -f "$data/chelsea.png" ]; then
  rm -f python3-skimage_*.deb
  if apt-get download python3-skimage >/dev/null 2>&1; then
    dpkg -x python3-skimage_*.deb skimage && rm -f python3-skimage_*.deb
  fi
fi
if [ -f "$data/chelsea.png" ]; then
  # -strip: no comment lines in the PPM headers, which some peers' readers
  # stumble on.
  for photo in $photos; do
    if [ ! -f "$photo.img" ]; then
      "$CONVERT" "$data/$photo.png" -strip -filter Lanczos -resize '4000x3000!' -depth 8 "$photo.ppm"
      "$TOOLS/ppm2img" "$photo.ppm" "$photo.img" >/dev/null
      "$CONVERT" "$data/$photo.png" -strip -depth 8 "$photo-small.ppm"
      "$TOOLS/ppm2img" "$photo-small.ppm" "$photo-small.img" >/dev/null
    fi
  done
  PICTURES="$PICTURES $photos $(for p in $photos; do printf '%s-small ' "$p"; done)"
else
  echo "python3-skimage could not be fetched: the photographs are left out" >&2
fi
export PICTURES

# "W H" of a picture, from its IMG header; "NAME WxH", its row label.
dims() {
  local b
  read -r -a b < <(od -An -tu1 -N4 "$1.img")
  echo "$((b[0] * 256 + b[1])) $((b[2] * 256 + b[3]))"
}
picture() {
  local d; d=$(dims "$1")
  echo "$1 ${d% *}x${d#* }"
}

# ---- timing -------------------------------------------------------------------

# Median wall time in seconds of running a command string $runs times.
median_time() {
  local cmd=$1 t i times=()
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s.%N)
    bash -c "$cmd" >/dev/null 2>&1 || { echo "FAILED: $cmd" >&2; echo nan; return; }
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'
}

# One peer column: label, time and our ratio to it.
column() {
  local label=$1 t=$2 ours_t=$3
  printf ' | %s: %.3f (%.2fx)' "$label" "$t" "$(echo "$ours_t / $t" | bc -l)"
}

printf '%-40s %9s  %s\n' "case" "ours (s)" "I/O floor and peers: time (s) and ratio ours/other"
bench() {
  local name=$1 inputs=$2; shift 2
  [ "$1" = "--" ] && shift
  local ours=$1; shift
  rm -f out.*
  local ours_t; ours_t=$(median_time "$ours")
  if [ -n "${BENCH_SUMS:-}" ]; then
    local f
    for f in out.*; do
      [ -f "$f" ] && echo "$name $f $(sha256sum < "$f" | cut -c1-64)" >> "$BENCH_SUMS"
    done
  fi
  local row; row=$(printf '%-40s %9.3f' "$name" "$ours_t")
  if [ "${BENCH_OURS_ONLY:-0}" = 1 ]; then
    echo "$row"
    return
  fi
  if [ "$inputs" != "-" ]; then
    row+=$(column cat "$(median_time "cat $inputs > floor.out")" "$ours_t")
  fi
  while [ $# -gt 0 ]; do
    [ "$1" = "--" ] && shift
    local label=$1 cmd=$2; shift 2
    if ! command -v "${cmd%% *}" >/dev/null 2>&1; then
      row+=$(printf ' | %s: n/a' "$label"); continue
    fi
    row+=$(column "$label" "$(median_time "$cmd")" "$ours_t")
  done
  echo "$row"
}

for c in "$top"/bench/cases/*.sh; do
  case $(basename "$c" .sh) in
    ${BENCH_CASES:-*}) ;;
    *) continue ;;
  esac
  # shellcheck source=/dev/null
  source "$c"
done
rm -f floor.out
