#!/usr/bin/env bash
# Time from starting the headless runtime to its first presented frame: the demo game is started
# with --frames 1, so a run is start-up (archives, tables, fonts, window, title), one frame
# presented, and shut-down; the shortest of N runs is the figure (the rest is the machine's
# noise). Also prints the peak resident memory of those runs.
#
#   bench/first_frame.sh BUILD [RUNS] [FORMAT]      (default 20 runs, 8888)
#   taskset -c 14 bench/first_frame.sh build
set -euo pipefail
source "$(dirname "$0")/lib/demo_run.bash"
build=$(cd "${1:?usage: first_frame.sh BUILD [RUNS] [FORMAT]}" && pwd)
runs=${2:-20}
format=${3:-8888}
headless="$build/mirasol-headless"
data="$build/game/data"
bench_need_demo "$build" mirasol-headless
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_private_home "$work"
mkdir -p "$work/game"
cp "$data"/*.arc "$work/game/"
[ ! -e "$data/cr.dat" ] || cp "$data/cr.dat" "$work/game/"
python3 - "$runs" "$headless" --headless --dir "$work/game" --pixel-format "$format" --frames 1 <<'PY'
import resource, subprocess, sys, time
runs, cmd = int(sys.argv[1]), sys.argv[2:]
times = []
for _ in range(runs):
    t = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    times.append((time.perf_counter() - t) * 1000)
times.sort()
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
print(f"start to first frame and exit: min {times[0]:.1f} ms, median {times[len(times) // 2]:.1f} ms "
      f"over {runs} runs; peak resident {peak} kB")
PY
