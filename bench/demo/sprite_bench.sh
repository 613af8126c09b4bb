#!/usr/bin/env bash
# The sprite benchmark: the demo's benchmark room (1280x720) at each count of
# instances (default 2,000, 10,000, 12,000 and 20,000), each run RUNS times
# (default 5) in a window under a virtual X server with Mesa's software
# renderer and vsync off. Each run gives the average frame time over the
# benchmark's measured frames; the script prints every run, the median of
# each count, and the largest count whose median is under 16.7 ms.
#   bench/demo/sprite_bench.sh [count...]
# Environment: BUILD_DIR (default build-release, configured and built here as
# an optimised build when it holds no demo executable yet), RUNS.
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${BUILD_DIR:-$top/build-release}
runs=${RUNS:-5}
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(2000 10000 12000 20000)

if [ ! -x "$build_dir/demo/demo" ]; then
  cmake -S "$top" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKW_TESTS=OFF -DKW_BENCH=OFF
fi
cmake --build "$build_dir" --target demo

export LIBGL_ALWAYS_SOFTWARE=1 vblank_mode=0 SDL_AUDIODRIVER=dummy
best=""
for n in "${counts[@]}"; do
  times=()
  for ((i = 0; i < runs; ++i)); do
    t=$(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$build_dir/demo/demo" -bench "$n" |
        sed -n 's/^Sprite benchmark: .*average frame time \([0-9.]*\) ms.*/\1/p')
    [ -n "$t" ] || { echo "sprite_bench: the run at $n instances printed no time" >&2; exit 1; }
    times+=("$t")
  done
  median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
  echo "$n instances: ${times[*]} ms; median $median ms"
  if awk -v m="$median" 'BEGIN { exit !(m < 16.7) }'; then best=$n; fi
done
echo "Largest count under 16.7 ms: ${best:-none of those run}"
