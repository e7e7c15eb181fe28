#!/usr/bin/env bash
# Peak resident memory of the headless runtime playing the whole demo game: the three branches of
# the title's はじめから (the clicks of tests/e2e/demo_game.sh) and the two routes with their save
# and load (tests/e2e/demo_routes.sh), in each pixel format asked for.
#
#   bench/demo_memory.sh BUILD [FORMAT...]        peak kB and wall time per run (default 565 8888)
#   SHOTS=DIR bench/demo_memory.sh BUILD [FORMAT...]
#                                                 also keeps frames along every run under
#                                                 DIR/FORMAT/RUN/, to compare two builds with
#                                                 `diff -r` (shots cost time and a little memory,
#                                                 so measure without them)
#
#   RUNS="a route_b" ...                          only these runs (a b c route_a route_b)
#   WRAP="heaptrack -o /tmp/a" ...                runs the runtime under a profiler
#   NO_MOVIE=1 ...                                plays without the movie file: the game says it
#                                                 is missing and goes on, so the story's own
#                                                 memory is measured without the movie's
#
# Pin it for steadier times: taskset -c 14 bench/demo_memory.sh build
set -euo pipefail
source "$(dirname "$0")/lib/demo_run.bash"
build=$(cd "${1:?usage: demo_memory.sh BUILD [FORMAT...]}" && pwd)
shift
formats=("$@")
[ ${#formats[@]} -gt 0 ] || formats=(565 8888)
headless="$build/mirasol-headless"
data="$build/game/data"
bench_need_demo "$build" mirasol-headless

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_private_home "$work"
# The fonts the end-to-end tests use, so that frames do not depend on the machine's fonts.
mkdir -p "$work/fonts/files"
ln -s /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf "$work/fonts/files/"
printf '<?xml version="1.0"?>\n<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n' \
  "$work/fonts/files" "$work/fonts/cache" > "$work/fonts/fonts.conf"
export FONTCONFIG_FILE="$work/fonts/fonts.conf"

shots=${SHOTS:-}
n=0
shot() { [ -z "$shots" ] || { n=$((n + 1)); printf 'shot s%04d.png\n' "$n"; }; }

# branch LINE_Y STRIP_Y: from the title to the end marker and back to the title.
branch() {
  n=0
  printf 'wait 5\nclick 400 300\nwait 30\n'; shot
  printf 'move 195 499\nclick 195 499\nwait 120\n'; shot
  printf 'wait 270\n'; shot
  local i
  for i in $(seq 700); do
    printf 'move 100 %s\nclick 100 %s\nwait 4\nmove 400 %s\nclick 400 %s\nwait 4\nclick 500 168\nwait 4\n' \
      "$1" "$1" "$2" "$2"
    [ $((i % 5)) -ne 0 ] || shot
  done
  printf 'vars end.txt\nquit\n'
}
save_slot1() { printf 'key S\ndlg-rows 1065 0\ndlg-click 1067\nwait 5\n'; }
load_slot1() { printf 'key L\ndlg-rows 1065 0\ndlg-click 1067\nwait 5\n'; }
clicks() {  # clicks N X Y
  local i
  for i in $(seq "$1"); do
    printf 'move %s %s\nclick %s %s\nwait 6\n' "$2" "$3" "$2" "$3"
    [ $((i % 5)) -ne 0 ] || shot
  done
}
route_a() {
  n=0
  printf 'wait 345\n'; clicks 300 100 452
  printf 'click 400 280\nwait 90\n'; shot
  save_slot1; clicks 5 100 452; load_slot1; shot
  clicks 300 100 452
  printf 'click 400 290\nwait 20\n'
  local i
  for i in $(seq 400); do
    printf 'click 100 452\nwait 4\nclick 500 168\nwait 4\n'
    [ $((i % 5)) -ne 0 ] || shot
  done
  printf 'vars end.txt\nquit\n'
}
route_b() {
  n=0
  printf 'wait 345\n'; clicks 160 100 542
  printf 'wait 10\nclick 100 452\nwait 90\n'; shot
  save_slot1; clicks 30 100 542; load_slot1; shot
  printf 'wait 10\n'; clicks 400 100 542
  printf 'vars end.txt\nquit\n'
}

branch 452 225 > "$work/a.in"
branch 482 280 > "$work/b.in"
branch 512 300 > "$work/c.in"
route_a > "$work/route_a.in"
route_b > "$work/route_b.in"

missing_movie='ムービーファイルが見当たりません。'
printf '%-8s %-7s %10s %8s\n' format run "peak kB" "wall s"
for format in "${formats[@]}"; do
  for run in ${RUNS:-a b c route_a route_b}; do
    game="$work/game-$format-$run"
    mkdir -p "$game"
    cp "$data"/*.arc "$game/"
    [ -n "${NO_MOVIE:-}" ] || [ ! -d "$data/Movie" ] || cp -r "$data/Movie" "$game/"
    start=()
    case $run in route_*) start=(--start main.txt) ;; esac
    dump="$work/dump"
    [ -z "$shots" ] || dump="$shots/$format/$run"
    mkdir -p "$dump"
    rm -f "$dump/end.txt"
    /usr/bin/time -o "$work/time" -f '%M %e' ${WRAP:-} "$headless" --headless --dir "$game" --pixel-format "$format" \
      "${start[@]}" --input "$work/$run.in" --dump "$dump" > "$work/out" 2>&1 ||
      { echo "$run in $format failed:" >&2; tail -5 "$work/out" >&2; exit 1; }
    # Without the movie file the one box the game may show is the one that says so.
    boxes=$(grep 'MSGBOX ERROR' "$work/out" || true)
    [ -z "${NO_MOVIE:-}" ] || boxes=$(printf '%s\n' "$boxes" | grep -vx $'MSGBOX ERROR\t'"$missing_movie" || true)
    [ -z "$boxes" ] || { echo "$run in $format showed an error box" >&2; exit 1; }
    ending=g_yuu_clear
    [ "$run" != route_b ] || ending=g_hitomi_clear
    grep -qx "$ending=1" "$dump/end.txt" || { echo "$run in $format did not reach its ending" >&2; exit 1; }
    read -r peak wall < "$work/time"
    printf '%-8s %-7s %10s %8s\n' "$format" "$run" "$peak" "$wall"
    rm -rf "$game"
  done
done
