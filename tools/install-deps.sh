#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the main job (tools/demo.sh)
# and the benchmark (bench/run.sh) use.
# Runs apt-get directly as root, through sudo otherwise; installs only what is missing.
set -euo pipefail

packages=(
  # the build: compiler, CMake and Ninja, the window backend, snapshot compression
  build-essential cmake ninja-build libsdl2-dev zlib1g-dev
  # the tests: GoogleTest, the fuzz build (clang's libFuzzer and sanitizer
  # runtimes), the peer checks in Python with Pillow, the real window on a
  # private X server (xvfb-run needs xauth)
  libgtest-dev clang libclang-rt-14-dev python3 python3-pil xvfb xauth xdotool
  # the peer tools: ImageMagick and netpbm (tests, main job, benchmark),
  # giflib (tests, benchmark), vips (benchmark)
  imagemagick netpbm giflib-tools libvips-tools
  # the benchmark's arithmetic
  bc
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
