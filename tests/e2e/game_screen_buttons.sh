#!/usr/bin/env bash
# The system buttons of the game screen, headless: their hit ranges, what each one does, and
# when a click on them is an ordinary click.
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/game_screen.bash"

# Every page adds one to flag_a; the backlog dims the green scene to 64.
{
  echo "<SystemIcon ON>"
  echo "<BgSetColor 0,128,0>"
  echo "<UpDate Normal>"
  for i in $(seq 6); do
    echo "<WinClear>"
    echo "ページ$i<KW>"
    echo "<Inc flag_a>"
  done
  echo "<SystemIcon OFF>"
  echo "<WinClear>"
  echo "ボタンなし<KW>"
  echo "<Inc flag_a>"
  echo "<KW>"
  echo "#"
} > "$WORK/buttons.txt"
gs_game "$WORK/game" "$WORK/buttons.txt"

# ---- the backlog button's hit range (x 534–612, y 577–591): inside it opens the backlog, outside
# the click turns the page ----
# name | x y | opens the backlog (1) or turns the page (0)
while IFS='|' read -r name pos opens; do
  gs_run "$WORK/game" "$name" buttons.txt "wait 15
click $pos
wait 5
shot s.png
vars v.txt"
  gs_measure "$name" "$WORK/$name/s.png" 0 0 800 300
  expected_flag=$((1 - opens))
  check "hit $name: page" test "$(gs_value "$name" v.txt flag_a)" = "$expected_flag"
done <<'CASES'
left_of_range|533 584|0
left_edge|534 584|1
right_edge|612 584|1
right_of_range|613 584|0
above|600 576|0
top_edge|600 577|1
bottom_edge|600 591|1
below|600 592|0
CASES
gs_measure_all
for name in left_of_range right_of_range above below; do
  check "hit $name: no backlog" test "$(gs_rgb "$name")" = "0 128 0"
done
for name in left_edge right_edge top_edge bottom_edge; do
  check "hit $name: backlog" test "$(gs_rgb "$name")" = "0 64 0"
done

# ---- the other buttons ----
# Skip: skip mode needs the skip-unread setting (menu 40113) to pass unread pages; it runs to
# the end marker. Auto: the page turns after 2 s. Save and load have no screen yet: the
# click neither turns the page nor does anything else.
gs_run "$WORK/game" skip buttons.txt "menu 40113
wait 5
click 300 584
wait 60
vars v.txt"
check "skip button: skips to the end" test "$(gs_value skip v.txt flag_a)" = 7
gs_run "$WORK/game" auto buttons.txt "wait 5
click 440 584
wait-ms 2600
vars v.txt"
check "auto button: the page turns by itself" test "$(gs_value auto v.txt flag_a)" = 1
for button in "save 70" "load 190"; do
  set -- $button
  gs_run "$WORK/game" "$1" buttons.txt "wait 15
click $2 584
wait 10
vars v.txt"
  check "$1 button: the page stays" test "$(gs_value "$1" v.txt flag_a)" = 0
done

# ---- a click on a button is an ordinary click in auto mode, and when the buttons are off ----
# In auto mode the click only ends auto mode: no backlog, no page turned, none later.
gs_run "$WORK/game" in_auto buttons.txt "wait 5
key Space
wait 5
click 570 584
wait 5
shot s.png
wait-ms 3000
vars v.txt"
# After SystemIcon OFF (page 7) the bar is gone and its place turns the page.
off_input="wait 15"
for _ in $(seq 6); do off_input="$off_input
click 400 300
wait 15"; done
off_input="$off_input
shot bar.png
click 570 584
wait 5
shot s.png
vars v.txt"
gs_run "$WORK/game" off buttons.txt "$off_input"
gs_measure in_auto "$WORK/in_auto/s.png" 0 0 800 300
gs_measure off.bar "$WORK/off/bar.png" 32 576 80 16
gs_measure off "$WORK/off/s.png" 0 0 800 300
gs_measure_all
check "auto mode: a button click opens nothing" test "$(gs_rgb in_auto)" = "0 128 0"
check "auto mode: the click ended auto mode" test "$(gs_value in_auto v.txt flag_a)" = 0
check "buttons off: bar not drawn" test "$(gs_rgb off.bar)" = "0 128 0"
check "buttons off: the click turns the page" test "$(gs_rgb off) $(gs_value off v.txt flag_a)" = "0 128 0 7"

finish
