#!/usr/bin/env bash
# Resident memory of the real window (build/mirasol, Qt host, real clock): idle at the title menu
# for ten seconds, and the peak over the second route of the demo played to its ending. Runs on
# the display in $DISPLAY, or on a private Xvfb (display :94 unless WINDOW_DISPLAY says another),
# or with QT_QPA_PLATFORM=offscreen when that is set.
#
#   bench/window_memory.sh BUILD [FORMAT]      (default 8888; the route takes about three minutes)
#   RUNS=route ...                             only these runs (idle route)
#   WRAP="bench/smaps_census.py /tmp/c" ...    runs the window under a sampler or profiler
set -euo pipefail
source "$(dirname "$0")/lib/demo_run.bash"
build=$(cd "${1:?usage: window_memory.sh BUILD [FORMAT]}" && pwd)
format=${2:-8888}
windowed="$build/mirasol"
data="$build/game/data"
bench_need_demo "$build" mirasol
work=$(mktemp -d)
xvfb=
# The server is waited for, so that a run right after this one does not find its socket.
cleanup() { [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; } || true; rm -rf "$work"; }
trap cleanup EXIT
bench_private_home "$work"
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ]; then
  display=${WINDOW_DISPLAY:-:94}
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
  xvfb=$!
  export DISPLAY=$display
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
fi
# Sound goes nowhere, so that the figure does not depend on the machine's sound server.
export SDL_AUDIODRIVER=dummy

run() {  # run NAME INPUT [OPTION...]: peak kB of one run
  local name=$1 input=$2
  shift 2
  mkdir -p "$work/$name/game"
  cp "$data"/*.arc "$work/$name/game/"
  [ ! -d "$data/Movie" ] || cp -r "$data/Movie" "$work/$name/game/"
  /usr/bin/time -o "$work/$name.time" -f '%M' ${WRAP:-} "$windowed" --dir "$work/$name/game" --pixel-format "$format" \
    "$@" --input "$input" --dump "$work/$name" > "$work/$name.out" 2>&1 ||
    { echo "$name failed:" >&2; tail -5 "$work/$name.out" >&2; exit 1; }
  cat "$work/$name.time"
}
printf 'wait 5\nclick 400 300\nwait 300\nquit\n' > "$work/idle.in"
{
  printf 'wait 345\n'
  for _ in $(seq 160); do printf 'move 100 542\nclick 100 542\nwait 6\n'; done
  printf 'wait 10\nclick 100 452\nwait 90\n'
  for _ in $(seq 430); do printf 'move 100 542\nclick 100 542\nwait 6\n'; done
  printf 'vars end.txt\nquit\n'
} > "$work/route.in"
runs=${RUNS:-idle route}
case " $runs " in *" idle "*) echo "idle at the title: $(run idle "$work/idle.in") kB peak resident" ;; esac
case " $runs " in
  *" route "*)
    peak=$(run route "$work/route.in" --start main.txt)
    grep -qx 'g_hitomi_clear=1' "$work/route/end.txt" || { echo "the route did not reach its ending" >&2; exit 1; }
    echo "second route to its ending: $peak kB peak resident"
    ;;
esac
