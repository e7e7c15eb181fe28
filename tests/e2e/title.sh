#!/usr/bin/env bash
# The title on the headless host: the logo sequence of the demo game with its music, the skip by
# click, the buttons, the idle rule and the return from a game; and, in a small game of its own,
# the title's Start button leading into main.txt and the end marker leading back.
source "$(dirname "$0")/lib/common.bash"
stats() { python3 "$(dirname "$0")/lib/png_stats.py" "$@"; }
mean() { stats "$@" | sed -n 1p; }

# A small game whose only title picture is a black title background: the title is black, its
# buttons are still where they are.
printf '<BgSetColor 200,40,40>\r\n<UpDate Normal>\r\n赤。<KW>\r\n<WinClear>\r\n<BgSetColor 40,40,200>\r\n<UpDate Normal>\r\n青。<KW>\r\n#\r\n' \
  > "$WORK/main.txt"
python3 - "$WORK/title_05trial.bmp" <<'PY'
import struct, sys
pixels = bytes(800 * 600 * 3)
info = struct.pack('<IiiHHIIiiII', 40, 800, -600, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
head = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
open(sys.argv[1], 'wb').write(head + info + pixels)
PY
make_game "$WORK/small" "$WORK/main.txt" "$WORK/title_05trial.bmp"

# A game with no title picture at all starts its story at once, and its end leaves the picture
# black.
make_game "$WORK/notitle" "$WORK/main.txt"
printf 'wait 30\nshot story.png\nclick 400 300\nwait 10\nclick 400 300\nwait 30\nshot end.png\nquit\n' > "$WORK/notitle.in"
mkdir -p "$WORK/notitle.out"
"$HEADLESS" --headless --dir "$WORK/notitle" --input "$WORK/notitle.in" --dump "$WORK/notitle.out" > "$WORK/notitle.txt"
check "no title: the story starts at once" test "$(mean "$WORK/notitle.out/story.png" 0 0 800 380)" = "mean 200 40 40"
check "no title: the end is black" test "$(mean "$WORK/notitle.out/end.png")" = "mean 0 0 0"
check "no title: no error box" lacks "$WORK/notitle.txt" "MSGBOX ERROR"
cat > "$WORK/small.in" <<'IN'
wait 3
click 400 300
wait 30
shot menu.png
click 500 450
wait 5
shot extras.png
move 195 499
click 195 499
wait 70
shot story.png
click 400 300
wait 10
click 400 300
wait 10
shot back.png
click 195 499
wait 70
shot again.png
quit
IN
mkdir -p "$WORK/small.out"
"$HEADLESS" --headless --dir "$WORK/small" --input "$WORK/small.in" --dump "$WORK/small.out" > "$WORK/small.txt"
check "small: no error box" lacks "$WORK/small.txt" "MSGBOX ERROR"
check "small: the title of a game without its pictures is black" test "$(mean "$WORK/small.out/menu.png")" = "mean 0 0 0"
check "small: the extras area does nothing" test "$(mean "$WORK/small.out/extras.png")" = "mean 0 0 0"
check "small: Start plays main.txt" test "$(mean "$WORK/small.out/story.png" 0 0 800 380)" = "mean 200 40 40"
check "small: the end marker returns to the title" test "$(mean "$WORK/small.out/back.png")" = "mean 0 0 0"
check "small: whose Start plays main.txt again" test "$(mean "$WORK/small.out/again.png" 0 0 800 380)" = "mean 200 40 40"

# つづきから and L open the save manager in load mode: a game saved from the story comes back from
# the title; closing the dialog without a load keeps the title.
cat > "$WORK/save.in" <<'IN'
wait 3
click 400 300
wait 30
click 195 499
wait 70
key S
dlg-rows 1065 0
dlg-click 1067
wait 5
quit
IN
"$HEADLESS" --headless --dir "$WORK/small" --input "$WORK/save.in" > "$WORK/save.txt"
check "load: a game saved" test -s "$WORK/small/save/File1.sav"
cat > "$WORK/load.in" <<'IN'
wait 3
click 400 300
wait 30
key L
dlg-key Escape
wait 5
shot kept.png
move 340 497
click 340 497
dlg-rows 1065 0
dlg-click 1067
wait 70
shot loaded.png
click 400 300
wait 10
shot next.png
quit
IN
mkdir -p "$WORK/load.out"
"$HEADLESS" --headless --dir "$WORK/small" --input "$WORK/load.in" --dump "$WORK/load.out" > "$WORK/load.txt"
check "load: asked" contains "$WORK/load.txt" "ロードしてもよろしいですか"
check "load: no error" lacks "$WORK/load.txt" "ERROR"
check "load: a closed dialog keeps the title" test "$(mean "$WORK/load.out/kept.png")" = "mean 0 0 0"
check "load: the saved page after the fade" test "$(mean "$WORK/load.out/loaded.png" 0 0 800 380)" = "mean 200 40 40"
check "load: the loaded game goes on" test "$(mean "$WORK/load.out/next.png" 0 0 800 380)" = "mean 40 40 200"

data="${KRV_GAME_DATA:-$KRV_BUILD_DIR/game/data}"
if [ ! -e "$data/Script.arc" ]; then
  echo "the demo game's archives are not built; only the small game was played"
  finish
  exit
fi
game="$WORK/game"
mkdir -p "$game"
cp "$data"/*.arc "$game/"

# The sequence untouched: shots at fixed times after the start (the fade to black begins in the
# second frame), the music in the mixed sound.
cat > "$WORK/seq.in" <<'IN'
wait-ms 700
shot black.png
wait-ms 1800
shot logo.png
wait-ms 28250
shot last_step.png
wait-ms 1250
shot menu.png
move 195 499
wait 2
shot lit.png
move 136 479
wait 2
shot edge.png
move 500 450
wait 2
shot extras.png
wait-ms 100000
shot still_menu.png
wait-ms 10000
shot again.png
IN
mkdir -p "$WORK/seq"
"$HEADLESS" --headless --dir "$game" --input "$WORK/seq.in" --dump "$WORK/seq" --audio-out "$WORK/seq.wav" \
  > "$WORK/seq.txt"
check "sequence: no error box" lacks "$WORK/seq.txt" "MSGBOX ERROR"
check "sequence: black first" test "$(mean "$WORK/seq/black.png")" = "mean 0 0 0"
check "sequence: the first logo" test "$(mean "$WORK/seq/logo.png")" != "mean 0 0 0"
# Just before 31 s the last step's picture, without buttons; just after, the title menu.
check "sequence: no buttons before its end" test "$(mean "$WORK/seq/last_step.png" 130 475 130 45)" != \
  "$(mean "$WORK/seq/menu.png" 130 475 130 45)"
check "sequence: the same sky above the title" test "$(mean "$WORK/seq/last_step.png" 0 0 800 120)" = \
  "$(mean "$WORK/seq/menu.png" 0 0 800 120)"
check "menu: Start lit under the pointer" test "$(mean "$WORK/seq/lit.png" 132 478 120 40)" != \
  "$(mean "$WORK/seq/menu.png" 132 478 120 40)"
check "menu: not lit on the first column" test "$(mean "$WORK/seq/edge.png" 132 478 120 40)" = \
  "$(mean "$WORK/seq/menu.png" 132 478 120 40)"
check "menu: no extras button before an ending" test "$(mean "$WORK/seq/extras.png")" = "$(mean "$WORK/seq/menu.png")"
check "menu: a mouse move keeps it up" test "$(mean "$WORK/seq/still_menu.png")" = "$(mean "$WORK/seq/menu.png")"
check "menu: 109 s untouched play the logos again" test "$(mean "$WORK/seq/again.png")" != \
  "$(mean "$WORK/seq/menu.png")"
# The music: silent during the fade to black, playing from the first logo on (1 s).
read -r before after <<<"$(python3 -c "
import array, sys
data = open(sys.argv[1], 'rb').read()[44:]
s = array.array('h'); s.frombytes(data[:len(data) // 2 * 2])
rate = 44100 * 2
peak = lambda a, b: max((abs(x) for x in s[int(a * rate):int(b * rate)]), default=0)
print(peak(0, 0.95), peak(1.1, 3))" "$WORK/seq.wav")"
check "music: silent before the first logo" test "$before" -lt 50
check "music: playing under the first logo" test "$after" -gt 1000

# A click skips to the title; Quit asks, and Cancel keeps the title; a game started from the
# title and left with the menu's return comes back to the title menu at once.
cat > "$WORK/skip.in" <<'IN'
wait 40
click 400 300
wait 25
shot skipped.png
answer cancel
click 630 495
wait 5
shot after_quit.png
click 195 499
wait 300
shot game.png
answer ok
menu 40088
wait 40
shot returned.png
IN
mkdir -p "$WORK/skip"
"$HEADLESS" --headless --dir "$game" --input "$WORK/skip.in" --dump "$WORK/skip" > "$WORK/skip.txt"
check "skip: the title menu" test "$(mean "$WORK/skip/skipped.png")" = "$(mean "$WORK/seq/menu.png")"
check "quit: asked" contains "$WORK/skip.txt" "ゲームを終了します、宜しいですか？"
check "quit: cancel keeps the title" test "$(mean "$WORK/skip/after_quit.png" 0 0 800 300)" = \
  "$(mean "$WORK/seq/menu.png" 0 0 800 300)"
check "start: the story" test "$(mean "$WORK/skip/game.png" 0 0 800 300)" != "$(mean "$WORK/seq/menu.png" 0 0 800 300)"
check "return: asked" contains "$WORK/skip.txt" "タイトルに戻ります、宜しいですか？"
check "return: the title menu" test "$(mean "$WORK/skip/returned.png" 0 0 800 460)" = \
  "$(mean "$WORK/seq/menu.png" 0 0 800 460)"

# The real window (Qt, offscreen) opens on the title too, and its Start button starts the story.
if [ -x "$WINDOWED" ]; then
  printf 'wait 10\nclick 400 300\nwait 25\nshot menu.png\nclick 195 499\nwait 70\nshot story.png\nquit\n' > "$WORK/qt.in"
  mkdir -p "$WORK/qt"
  QT_QPA_PLATFORM=offscreen "$WINDOWED" --dir "$WORK/small" --input "$WORK/qt.in" --dump "$WORK/qt" \
    > "$WORK/qt.txt" 2> "$WORK/qt.err" || true
  check "qt: the title" test "$(mean "$WORK/qt/menu.png")" = "mean 0 0 0"
  check "qt: Start plays main.txt" test "$(mean "$WORK/qt/story.png" 0 0 800 380)" = "mean 200 40 40"
fi
finish
