#!/usr/bin/env bash
# Runs the whole test suite: the ordinary build's tests, the same tests built
# with AddressSanitizer and UndefinedBehaviorSanitizer by GCC and by clang
# (the two compilers place their checks differently: clang's, for one, stop
# on a pointer stepped past a member array, which GCC's let by), and every
# libFuzzer target for a bounded time from its seed corpus.  Every tool the
# tests use is installed first, so each build requires them all
# (VYN_REQUIRE_TOOLS): no window backend stops the build, a missing peer tool
# fails its test instead of skipping it.  Exits non-zero on any failure.
#   FUZZ_SECONDS  seconds per fuzz target (default 30)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-30}

bash tools/install-deps.sh

echo "== ordinary build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYN_REQUIRE_TOOLS=ON >/dev/null
ninja -C build
(cd build && ctest -j"$jobs" --output-on-failure --timeout 600)

# sanitizer_stage DIR COMPILER: the whole suite built by COMPILER with both
# sanitizers, every report fatal.
sanitizer_stage() {
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer build ($2)"
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$2" \
    -DVYN_SANITIZE=ON -DVYN_REQUIRE_TOOLS=ON -DCMAKE_CXX_FLAGS="-O1" >/dev/null
  ninja -C "$1"
  (cd "$1" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest -j"$jobs" --output-on-failure --timeout 900)
}
sanitizer_stage build-asan g++
sanitizer_stage build-asan-clang clang++

echo "== fuzz targets (${fuzz_seconds}s each)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVYN_FUZZ=ON -DVYN_TESTS=ON -DVYN_SANITIZE=ON \
  -DVYN_REQUIRE_TOOLS=ON >/dev/null
ninja -C build-fuzz $(cd build-fuzz && ninja -t targets all | sed -n 's/^\(fuzz_[a-z0-9_]*\): .*/\1/p' | sort -u)
status=0
pids=()
names=()
for bin in build-fuzz/fuzz/fuzz_*; do
  name=$(basename "$bin")
  corpus_seed="tests/fuzz/corpus/${name#fuzz_}"
  work="build-fuzz/corpus/${name#fuzz_}"
  mkdir -p "$work"
  # An absolute prefix: some targets run parts of an input in a directory of
  # their own, and a finding is written where the process stands.
  "$bin" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$top/build-fuzz/$name-" \
    -print_final_stats=1 "$work" "$corpus_seed" >"build-fuzz/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/${names[$i]}.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz ${names[$i]}: FAILED"; tail -40 "build-fuzz/${names[$i]}.log"; status=1
  fi
done
[ "$status" -eq 0 ] && echo "all tests passed"
exit "$status"
