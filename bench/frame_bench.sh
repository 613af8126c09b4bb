#!/usr/bin/env bash
# The game's frame benchmark and its yardstick in one go: the title room and
# the first stage room of the game, then the demo's first room, each on the
# headless device with the whole frame measured (main thread, software
# rasteriser, pixels shaded). RUNS times each (default 3); the median of
# each figure is printed per room, and below it the same figures for each
# colour target the frame drew into (its size, the stretches of work on it,
# draw calls, clears, copies and pixels shaded).
#   bench/frame_bench.sh [build folder, default build-release]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$top/build-release}
runs=${RUNS:-3}
export SDL_AUDIODRIVER=dummy
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for ((i = 0; i < runs; ++i)); do
  for program in framebench demoframebench; do
    # The runner prints to standard output: the figures go to a file.
    "$build_dir/bench/$program" --benchmark_out="$results/$program.$i.json" --benchmark_out_format=json \
      >/dev/null 2>&1
  done
done
python3 - "$results" <<'PY'
import glob, json, statistics, sys
runs = {}
for path in sorted(glob.glob(sys.argv[1] + "/*.json")):
    for b in json.load(open(path))["benchmarks"]:
        if b.get("error_occurred"):
            print(f"{b['name']}: {b.get('error_message')}")
            continue
        runs.setdefault(b["name"], []).append(b)
for name, rs in runs.items():
    m = lambda key: statistics.median(r[key] for r in rs)
    print(f"{name}: {len(rs)} runs, median per frame: CPU {m('cpu_ms'):.2f} ms "
          f"(main thread {m('main_ms'):.2f}, rasteriser {m('raster_ms'):.2f}), "
          f"shaded {m('shaded_px') / 1e6:.2f} Mpx")
    # The work by colour target: "t<n> <size>[ window] <figure>" counters.
    targets = []
    for key in rs[0]:
        if key.startswith("t") and key.endswith(" binds") and all(key in r for r in rs):
            targets.append(key[: -len(" binds")])
    for t in targets:
        f = lambda figure: statistics.median(r.get(f"{t} {figure}", 0) for r in rs)
        print(f"  {t}: {f('binds'):.1f} binds, {f('draws'):.1f} draws, {f('clears'):.1f} clears "
              f"({f('cleared_px') / 1e6:.2f} Mpx), {f('copies'):.1f} copies, shaded {f('shaded_px') / 1e6:.3f} Mpx")
PY
