#!/usr/bin/env bash
# Benchmarks the programs against peer tools on large pictures, single thread.
# Builds in Release, generates the pictures once (not timed), then sources
# every bench/cases/*.sh in name order.  A case calls
#   bench NAME -- our command -- peer-label peer command [-- peer-label peer command ...]
# (commands are single strings run by bash in $WORK) and gets a table row of
# median times and our ratio to each peer.  Not run by CI.
#   BENCH_RUNS  runs per command (default 5)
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

# Pictures shared by the cases.
for kind in smooth noise; do
  if [ ! -f "$kind.img" ]; then
    "$TOOLS/mkpicture" "$kind" 4000 3000 "$kind.ppm"
    "$TOOLS/ppm2img" "$kind.ppm" "$kind.img" >/dev/null
  fi
done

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

printf '%-34s %9s  %s\n' "case" "ours (s)" "peers: time (s) and ratio ours/peer"
bench() {
  local name=$1; shift
  [ "$1" = "--" ] && shift
  local ours=$1; shift
  local ours_t; ours_t=$(median_time "$ours")
  local row; row=$(printf '%-34s %9.3f ' "$name" "$ours_t")
  while [ $# -gt 0 ]; do
    [ "$1" = "--" ] && shift
    local label=$1 cmd=$2; shift 2
    if ! command -v "${cmd%% *}" >/dev/null 2>&1; then
      row+=$(printf ' | %s: n/a' "$label"); continue
    fi
    local t; t=$(median_time "$cmd")
    row+=$(printf ' | %s: %.3f (%.2fx)' "$label" "$t" "$(echo "$ours_t / $t" | bc -l)")
  done
  echo "$row"
}

for c in "$top"/bench/cases/50-filters.sh; do
  # shellcheck source=/dev/null
  source "$c"
done
