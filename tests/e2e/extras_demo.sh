#!/usr/bin/env bash
# The demo game's extras: the story played to an ending unlocks them; then the gallery shows the
# pictures seen, a wide one panning, the music room plays a track, and a recollection scene plays
# in scene mode and comes back to its list; the same extras through the real window.
source "$(dirname "$0")/lib/common.bash"

data="${KRV_GAME_DATA:-$KRV_BUILD_DIR/game/data}"
if [ ! -e "$data/Script.arc" ]; then
  echo "the demo game's archives are not built; nothing to play"
  exit 0
fi
game="$WORK/game"
mkdir -p "$game"
cp "$data"/*.arc "$game/"
[ ! -d "$data/Movie" ] || cp -r "$data/Movie" "$game/"
stats() { python3 "$(dirname "$0")/lib/png_stats.py" "$@"; }
mean() { stats "$@" | sed -n 1p; }
distinct() { stats "$@" | awk '/distinct/ {print $2}'; }

# The title's おまけ: the extras menu.
to_extras() {
  echo "wait 5"
  echo "click 400 300"
  echo "wait 30"
  echo "move 500 450"
  echo "click 500 450"
  echo "wait 30"
  echo "shot menu.png"
}

# ---- the story to its first ending (the clicks of the demo's first branch) ----
{
  echo "wait 5"
  echo "click 400 300"
  echo "wait 30"
  echo "shot locked_title.png"
  echo "move 195 499"
  echo "click 195 499"
  echo "wait 400"
  for _ in $(seq 700); do
    echo "move 100 452"; echo "click 100 452"; echo "wait 4"
    echo "move 400 225"; echo "click 400 225"; echo "wait 4"
    echo "click 500 168"; echo "wait 4"
  done
  echo "wait 60"
  echo "vars end.txt"
  echo "quit"
} > "$WORK/story.in"
mkdir -p "$WORK/story"
"$HEADLESS" --headless --dir "$game" --input "$WORK/story.in" --dump "$WORK/story" > "$WORK/story.out"
value() { grep "^$2=" "$1" | cut -d= -f2; }
check "story: an ending reached" test "$(value "$WORK/story/end.txt" g_yuu_clear)" = 1
check "story: its scenes unlocked" test "$(value "$WORK/story/end.txt" G_mem_kaisou)$(value "$WORK/story/end.txt" G_mem_street)$(value "$WORK/story/end.txt" G_mem_letter)" = 111

# ---- the extras of the next start ----
{
  to_extras
  echo "click 300 200"; echo "wait 30"
  echo "move 124 148"; echo "wait 2"; echo "shot gallery.png"
  echo "click 400 148"; echo "wait 30"; echo "shot pan_start.png"
  echo "wait 60"; echo "shot pan_middle.png"
  echo "wait 120"; echo "shot pan_end.png"
  echo "rclick 10 10"; echo "wait 30"; echo "shot page_again.png"
  echo "click 100 577"; echo "wait 30"
  echo "click 400 330"; echo "wait 30"; echo "shot scenes.png"
  echo "click 262 148"; echo "wait 90"; echo "shot replay.png"; echo "vars replay.txt"
  for _ in $(seq 60); do echo "click 400 300"; echo "wait 6"; done
  echo "wait 60"; echo "shot scenes_again.png"; echo "vars back.txt"
  echo "quit"
} > "$WORK/extras.in"
out="$WORK/extras"
mkdir -p "$out"
"$HEADLESS" --headless --dir "$game" --input "$WORK/extras.in" --dump "$out" > "$WORK/extras.out"
check "extras: no error box" lacks "$WORK/extras.out" "MSGBOX ERROR"
check "extras: the menu's three buttons" test "$(distinct "$out/menu.png" 190 165 450 335)" -gt 50
# The entry under the cursor is shown as it is, the others lightened: the gallery's first
# thumbnail (the green flash at dusk) is darker than its lightened neighbour.
first=$(mean "$out/gallery.png" 61 101 126 94 | awk '{print $2 + $3 + $4}')
second=$(mean "$out/gallery.png" 199 101 126 94 | awk '{print $2 + $3 + $4}')
check "extras: seen pictures in the gallery, the hovered one not lightened" test "$first" -lt "$second"
check "extras: the panorama pans" test "$(mean "$out/pan_start.png")" != "$(mean "$out/pan_end.png")"
check "extras: the pan passes through the middle" test "$(mean "$out/pan_middle.png")" != "$(mean "$out/pan_end.png")"
check "extras: the right button returns to the page" test "$(mean "$out/page_again.png" 0 0 800 90)" = "$(mean "$out/gallery.png" 0 0 800 90)"
check "extras: the street scene replays in scene mode" test "$(value "$out/replay.txt" g_scene_mode)/$(value "$out/replay.txt" g_scene_no)" = 1/2
check "extras: the replay shows the street" test "$(mean "$out/replay.png" 0 0 800 380)" != "$(mean "$out/scenes.png" 0 0 800 380)"
check "extras: its end returns to the scene list" test "$(mean "$out/scenes_again.png" 0 0 800 90)" = "$(mean "$out/scenes.png" 0 0 800 90)"
check "extras: still in scene mode 0 there" test "$(value "$out/back.txt" g_scene_mode)/$(value "$out/back.txt" g_scene_no)" = 1/0

# ---- the music room in the mix: a chosen track is heard instead of the title's music ----
music() {  # music NAME EXTRA_LINES: the peak and a checksum of the last second of the mix
  { to_extras; echo "click 400 450"; echo "wait 30"; printf '%b' "$2"; echo "wait 90"; echo "quit"; } > "$WORK/$1.in"
  "$HEADLESS" --headless --dir "$game" --input "$WORK/$1.in" --audio-out "$WORK/$1.wav" > /dev/null
  python3 -c "
import array, sys, zlib
data = open(sys.argv[1], 'rb').read()[44:]
tail = data[len(data) - 44100 * 4:]
samples = array.array('h')
samples.frombytes(tail[:len(tail) // 2 * 2])
print(max((abs(s) for s in samples), default=0), zlib.crc32(tail))" "$WORK/$1.wav"
}
read -r quiet_peak quiet_sum < <(music room "")
read -r track_peak track_sum < <(music track "move 100 240\nclick 100 240\n")
check "music room: the chosen track is heard" test "$track_peak" -gt 1000
check "music room: and it is not the music that played before" test "$track_sum" != "$quiet_sum"

# ---- the same extras through the real window (Qt, offscreen platform) ----
if [ -x "$WINDOWED" ]; then
  cp -r "$game" "$WORK/qt.game"
  {
    to_extras
    echo "click 400 330"; echo "wait 30"; echo "shot scenes.png"
    echo "click 124 148"; echo "wait 60"; echo "vars replay.txt"
    echo "quit"
  } > "$WORK/qt.in"
  mkdir -p "$WORK/qt"
  status=0
  QT_QPA_PLATFORM=offscreen "$WINDOWED" --dir "$WORK/qt.game" --input "$WORK/qt.in" --dump "$WORK/qt" \
    > "$WORK/qt.out" 2> "$WORK/qt.err" || status=$?
  check "qt: exits 0" test "$status" -eq 0
  check "qt: the extras menu" test "$(distinct "$WORK/qt/menu.png" 190 165 450 335)" -gt 50
  check "qt: a scene replays in scene mode" test "$(value "$WORK/qt/replay.txt" g_scene_mode)/$(value "$WORK/qt/replay.txt" g_scene_no)" = 1/1
fi

finish
