#!/usr/bin/env bash
# The sprite benchmark: the demo's benchmark room at 2,000, 10,000 and 20,000
# instances (or the counts given), each in a window under a virtual X server
# with Mesa's software renderer and vsync off. Each run prints the average
# frame time over the benchmark's measured frames.
#   bench/demo/sprite_bench.sh [count...]
# Environment: BUILD_DIR (default build-release, configured and built here as
# an optimised build when it holds no demo executable yet).
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${BUILD_DIR:-$top/build-release}
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(2000 10000 20000)

if [ ! -x "$build_dir/demo/demo" ]; then
  cmake -S "$top" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKW_TESTS=OFF -DKW_BENCH=OFF
fi
cmake --build "$build_dir" --target demo

export LIBGL_ALWAYS_SOFTWARE=1 vblank_mode=0 SDL_AUDIODRIVER=dummy
for n in "${counts[@]}"; do
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$build_dir/demo/demo" -bench "$n" | grep "Sprite benchmark"
done
