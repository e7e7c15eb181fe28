#!/usr/bin/env bash
# The demo game's extras: the story played to an ending unlocks them; then the gallery shows the
# pictures seen, a wide one panning, the music room plays a track, and a recollection scene plays
# in scene mode and comes back to its list; the same extras through the real window. The second
# route's ending unlocks its own pictures and scenes (and only the pictures it showed), and its
# recollection ends at the scene's end, back in the scene list without a question.
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/demo_game.bash"

game="$WORK/game"
demo_copy "$game"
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

# ---- the second route to its ending, in a game folder of its own ----
# Skip mode (Ctrl) through the story; the fourth line of the morning choice is the second route,
# and choices end skip mode, so it is started again after each.
game2="$WORK/game2"
demo_copy "$game2"
{
  for _ in $(seq 200); do
    echo "key Control"; echo "wait 40"
    echo "move 100 542"; echo "click 100 542"; echo "wait 2"
    echo "move 100 482"; echo "click 100 482"; echo "wait 2"
  done
  echo "vars end.txt"
  echo "quit"
} > "$WORK/route2.in"
mkdir -p "$WORK/route2"
"$HEADLESS" --headless --dir "$game2" --start main.txt --input "$WORK/route2.in" --dump "$WORK/route2" > "$WORK/route2.out"
check "second route: its ending reached" test "$(value "$WORK/route2/end.txt" g_hitomi_clear)/$(value "$WORK/route2/end.txt" g_yuu_clear)" = 1/0
check "second route: its scenes unlocked" test "$(value "$WORK/route2/end.txt" G_mem_rain)$(value "$WORK/route2/end.txt" G_mem_snow)" = 11

# Thumbnail cells: entry i of a page at column i % 5, row i / 5. A locked entry shows the plain
# cover with its question mark, an unlocked one its picture with far more colours.
cell() {  # cell FILE ENTRY: the number of distinct colours in the entry's cell
  local xs=(60 198 336 474 612) ys=(100 206 312 418)
  distinct "$1" $((xs[$2 % 5] + 1)) $((ys[$2 / 5] + 1)) 126 94
}
{
  to_extras
  echo "click 300 200"; echo "wait 30"
  echo "move 20 20"; echo "wait 2"; echo "shot gallery.png"
  # The snowy hill's entry: the hill at sunset, then the green ray.
  echo "move 676 254"; echo "click 676 254"; echo "wait 30"; echo "shot snow1.png"
  echo "click 676 254"; echo "wait 60"; echo "shot snow2.png"
  echo "rclick 10 10"; echo "wait 30"
  echo "click 100 577"; echo "wait 30"
  echo "click 400 330"; echo "wait 30"; echo "move 20 20"; echo "wait 2"; echo "shot scenes.png"
  # The snowy hill's recollection.
  echo "move 676 148"; echo "click 676 148"; echo "wait 120"; echo "shot replay.png"; echo "vars replay.txt"
  for _ in $(seq 120); do echo "click 400 300"; echo "wait 6"; done
  echo "wait 60"; echo "move 20 20"; echo "wait 2"; echo "shot scenes_again.png"; echo "vars back.txt"
  echo "quit"
} > "$WORK/extras2.in"
out2="$WORK/extras2"
mkdir -p "$out2"
"$HEADLESS" --headless --dir "$game2" --input "$WORK/extras2.in" --dump "$out2" > "$WORK/extras2.out"
check "second extras: no error box" lacks "$WORK/extras2.out" "MSGBOX ERROR"
for entry in 3 5 6 7 8 9; do
  check "second extras: gallery entry $entry seen on the second route is unlocked" test "$(cell "$out2/gallery.png" $entry)" -gt 200
done
for entry in 0 1 2 4; do
  check "second extras: gallery entry $entry only the first route shows stays locked" test "$(cell "$out2/gallery.png" $entry)" -lt 100
done
# The hill under snow: a white slope at the bottom; then the green ray over the sea.
read -r _ r g b < <(mean "$out2/snow1.png" 0 480 800 60)
check "second extras: the snowy hill's first picture" test "$r" -gt 180 -a "$b" -gt 200
check "second extras: its second picture follows" test "$(mean "$out2/snow1.png" 300 280 200 60)" != "$(mean "$out2/snow2.png" 300 280 200 60)"
for entry in 0 3 4; do
  check "second extras: scene $entry unlocked" test "$(cell "$out2/scenes.png" $entry)" -gt 200
done
for entry in 1 2; do
  check "second extras: scene $entry of the first route stays locked" test "$(cell "$out2/scenes.png" $entry)" -lt 100
done
check "second extras: the snowy hill replays in scene mode" test "$(value "$out2/replay.txt" g_scene_mode)/$(value "$out2/replay.txt" g_scene_no)" = 1/5
check "second extras: the replay shows the hill" test "$(mean "$out2/replay.png" 0 0 800 380)" != "$(mean "$out2/scenes.png" 0 0 800 380)"
check "second extras: the scene's end returns to the scene list" test "$(mean "$out2/scenes_again.png")" = "$(mean "$out2/scenes.png")"
check "second extras: without asking" lacks "$WORK/extras2.out" "回想モードに戻ります"
check "second extras: still in scene mode 0 there" test "$(value "$out2/back.txt" g_scene_mode)/$(value "$out2/back.txt" g_scene_no)" = 1/0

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
