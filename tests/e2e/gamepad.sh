#!/usr/bin/env bash
# Gamepad buttons injected at the host seam: A turns the page and picks, the d-pad moves in a
# text choice, the stick moves the pointer across a picture choice, the left shoulder switches
# skip mode, Start opens the save screen and Back the options.
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/game_screen.bash"

gs_choice_scripts
gs_game "$WORK/game" "$WORK/text.txt" "$WORK/picture.txt"

# ---- A passes the page, the d-pad moves in the choice, A picks ----
# name | buttons | branch
while IFS='|' read -r name buttons expected; do
  input="menu 40042
wait 3
pad a
wait 5
pad a
wait 10"
  for b in $buttons; do input="$input
pad $b
wait 2"; done
  gs_run "$WORK/game" "$name" text.txt "$input
pad a
wait 5
vars v.txt"
  check "pad $name" test "$(gs_value "$name" v.txt branch)" = "$expected"
done <<'CASES'
down|down|10
down_down|down down|11
up_wraps|up up|13
CASES
# Without A the page waits: nothing is picked.
gs_run "$WORK/game" no_a text.txt "menu 40042
wait 3
pad down
wait 10
pad down
wait 5
vars v.txt"
check "pad: the d-pad alone picks nothing" test "$(gs_value no_a v.txt branch)" = 0

# ---- the stick carries the pointer from the red half into the blue half ----
stick_run() {  # stick_run NAME "X Y" FRAMES: the stick held, then A at the pointer
  gs_run "$WORK/game" "$1" picture.txt "wait 3
pad a
wait 5
pad a
wait 10
move 300 200
wait 2
pad-stick $2
wait $3
pad-stick 0 0
wait 2
pad a
wait 5
vars v.txt"
}
stick_run stick_right "100 0" 15
check "stick: right into the blue half" test "$(gs_value stick_right v.txt branch)" = 2
stick_run stick_left "-60 0" 10
check "stick: a little to the left, still red" test "$(gs_value stick_left v.txt branch)" = 1
stick_run stick_dead_zone "15 0" 30
check "stick: inside the dead zone the pointer stays" test "$(gs_value stick_dead_zone v.txt branch)" = 1

# ---- the left shoulder: skip mode on at a press, and letting go does not switch it back ----
{
  echo "<WinClear>"
  for i in $(seq 6); do
    echo "ページ$i<KW>"
    echo "<Mov flag_a,$i>"
    echo "<WinClear>"
  done
  echo "おわり<KW>"
} > "$WORK/pages.txt"
gs_game "$WORK/skipgame" "$WORK/pages.txt"
# name | input after the first page is shown (skip-unread on) | flag_a
while IFS='|' read -r name input expected; do
  gs_run "$WORK/skipgame" "$name" pages.txt "menu 40113
wait 3
$(echo -e "$input")
wait 40
vars v.txt"
  check "shoulder: $name" test "$(gs_value "$name" v.txt flag_a)" = "$expected"
done <<'CASES'
held_and_let_go|pad-hold leftshoulder\nwait 2\npad-release leftshoulder|6
tapped|pad leftshoulder|6
not_pressed|wait 2|0
CASES

# ---- Start: the save screen; Back: the options ----
gs_run "$WORK/game" start text.txt "wait 3
pad start
dlg-dump save.txt
dlg-key Escape
pad back
dlg-dump options.txt"
check "Start opens the save screen" contains "$WORK/start/save.txt" "セーブ"
check "Back opens the options" contains "$WORK/start/options.txt" "オプション設定"
finish
