#!/usr/bin/env bash
# The demo game played from the title to each of its three endings on the headless host, with
# saves made while a choice waits and loads that pick another choice than the first time:
# - the first route (the morning's first line, the shop) is saved at the morning's text choice and
#   at the shells' picture choice; the flow chart, opened at both, marks the scenes passed; the
#   load of the morning choice takes its second line (the sea) and reaches the ending of the
#   lower affection, whose last morning is at the station;
# - a second start loads the shells' choice from the title's つづきから, takes the pier and reaches
#   the other ending; the title then offers the extras, which open;
# - the second route (the morning's fourth line) is saved at its talk choice in the rainy room,
#   whose rain falls behind the window only and comes back after the load; the load takes the
#   second line; its autumn leaves and snow fall, and its ending returns to the title;
# - skip mode from the title reaches the second route's ending;
# - the real window (the Qt host, offscreen) goes from the title to the first choice.
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/demo_game.bash"

# Every run has a game folder of its own: the clear variables are kept in its sys/.
new_game() { demo_copy "$WORK/$1/game"; }
run() {  # run NAME [OPTION...]: plays $WORK/NAME.in in its game folder, dumps in $WORK/NAME
  local name=$1
  shift
  [ -d "$WORK/$name/game" ] || new_game "$name"
  "$HEADLESS" --headless --dir "$WORK/$name/game" "$@" --input "$WORK/$name.in" --dump "$WORK/$name" \
    > "$WORK/$name.out" 2> "$WORK/$name.err" || echo "run $name failed" >&2
}
scan() { python3 "$(dirname "$0")/lib/frame_scan.py" "$@"; }
value() { grep "^$3=" "$WORK/$1/$2" | cut -d= -f2; }
# Game variables only: the flow chart's marks (g_) are system variables, which a load keeps.
game_vars() { grep -v '^[gG]_' "$1"; }
same_game_vars() { cmp -s <(game_vars "$1") <(game_vars "$2"); }
save_slot() { printf 'key S\ndlg-rows 1065 %d\ndlg-click 1067\nwait 5\n' "$1"; }
load_slot() { printf 'key L\ndlg-rows 1065 %d\ndlg-click 1067\nwait 5\n' "$1"; }
pick() { printf 'move %d %d\nclick %d %d\nwait 6\n' "$1" "$2" "$1" "$2"; }
# pages N: N clicks that turn pages; (750, 300) lies on no choice line and outside the
# picture choices' bands, so the clicks wait at a choice however many pages come before it.
pages() {
  local i
  for i in $(seq "$1"); do printf 'move 750 300\nclick 750 300\nwait 6\n'; done
}
# The title: a click skips the logos; はじめから starts the story, whose opening movie plays.
title_menu() { printf 'wait 5\nclick 400 300\nwait 30\n'; }
from_title() { title_menu; printf 'shot title.png\n'; pick 195 499; printf 'wait 400\n'; }
# The pointer away from the choices, the system buttons and the picture choices' bands.
rest_pointer() { printf 'move 750 380\nwait 2\n'; }
# flow NAME: the flow chart from the menu and back through もどる, with the frames before, on and
# after it (the pointer rests on もどる's place, outside the system buttons).
flow() {
  printf 'move 150 565\nwait 2\nshot %s_before.png\nmenu 40130\nwait 30\nshot %s.png\n' "$1" "$1"
  printf 'click 150 565\nwait 5\nshot %s_after.png\n' "$1"
}
# ending LOOPS PREFIX: to the end; (500, 168) is the first command of the schedule days; a shot
# every second turn.
ending() {
  local i
  for i in $(seq "$1"); do
    printf 'move 750 300\nclick 750 300\nwait 4\nclick 500 168\nwait 4\n'
    [ $((i % 2)) = 1 ] || echo "shot $2$i.png"
  done
  rest_pointer
  echo "shot ${2}end.png"
  echo "vars end.txt"
}

# ---- the first route, saved at both of its choices ----
{
  from_title
  pages 160
  rest_pointer
  echo "shot morning.png"
  echo "vars morning.txt"
  save_slot 0
  flow flow1
  pick 100 452  # the shop
  pages 150
  rest_pointer
  echo "shot shells.png"
  echo "vars shells.txt"
  save_slot 1
  flow flow2
  pick 400 210  # the lighthouse (red)
  pages 5
  echo "shot moved.png"
  load_slot 0
  rest_pointer
  echo "shot loaded.png"
  echo "vars loaded.txt"
  printf 'move 100 482\nwait 2\nshot hover.png\n'
  pick 100 482  # the second line: straight to the sea
  echo "vars sea.txt"
  pages 150
  pick 400 210  # the lighthouse
  pages 150
  pick 400 240  # the photo (red)
  ending 200 a
  echo "quit"
} > "$WORK/route_a.in"
run route_a
check "route a: no error box" lacks "$WORK/route_a.out" "MSGBOX ERROR"
check "route a: the title menu shows its picture" test "$(scan mean:0,0,800,400 "$WORK/route_a/title.png")" != "0 0 0"
check "route a: saved twice" test -s "$WORK/route_a/game/save/File1.sav" -a -s "$WORK/route_a/game/save/File2.sav"
check "route a: loaded" contains "$WORK/route_a.out" "MSGBOX ロード"
check "route a: the morning choice waits" test "$(value route_a morning.txt 寄り道)" = 0
check "route a: the morning's scenes were passed" test "$(value route_a morning.txt g_0024)" = 1
check "route a: the shop was chosen" test "$(value route_a shells.txt 寄り道)" = 1
check "route a: the game went on after the save" test "$(scan diff:0,400,700,160 "$WORK/route_a/morning.png" "$WORK/route_a/moved.png")" -gt 100
check "route a: the load brings the choice back" cmp -s "$WORK/route_a/morning.png" "$WORK/route_a/loaded.png"
check "route a: the load brings the variables back" same_game_vars "$WORK/route_a/morning.txt" "$WORK/route_a/loaded.txt"
# The bar lights the line under the pointer: the second one (y 466–494), not the first.
check "route a: after the load the second line lights" \
  test "$(scan diff:0,466,700,28 "$WORK/route_a/loaded.png" "$WORK/route_a/hover.png")" -gt 5000
check "route a: after the load the first line stays dark" \
  test "$(scan diff:0,436,700,28 "$WORK/route_a/loaded.png" "$WORK/route_a/hover.png")" = 0
check "route a: after the load the second line is taken" test "$(value route_a sea.txt 寄り道)" = 2
check "route a: the lower affection's ending" test "$(value route_a end.txt 結末)" = 2
check "route a: the route is cleared" test "$(value route_a end.txt g_yuu_clear)" = 1
check "route a: not the other route" test "$(value route_a end.txt g_hitomi_clear)" = 0
# The flow chart, opened at the morning choice and again at the shells, marks what was passed
# in between (the shop, the beach), keeps the marks of the morning and leaves the room unmarked.
for f in flow1 flow2; do
  check "route a: the flow chart shows ($f)" test "$(scan diff:0,0,800,60 "$WORK/route_a/${f}_before.png" "$WORK/route_a/$f.png")" -gt 20000
  check "route a: the same page after the flow chart ($f)" cmp -s "$WORK/route_a/${f}_before.png" "$WORK/route_a/${f}_after.png"
done
shop=465,179,80,50 beach=382,286,40,40 room=463,278,80,50 morning=367,41,70,70
check "route a: the shop is marked once passed" test "$(scan diff:$shop "$WORK/route_a/flow1.png" "$WORK/route_a/flow2.png")" -gt 1000
check "route a: the beach is marked once passed" test "$(scan diff:$beach "$WORK/route_a/flow1.png" "$WORK/route_a/flow2.png")" -gt 500
check "route a: the room is not marked" test "$(scan diff:$room "$WORK/route_a/flow1.png" "$WORK/route_a/flow2.png")" = 0
check "route a: the morning stays marked" test "$(scan diff:$morning "$WORK/route_a/flow1.png" "$WORK/route_a/flow2.png")" = 0
# The top rows: the station's roof is grey, the bedroom's wall cream. After the photo choice the
# story shows the station and never the bedroom.
station=0 room=0
while read -r r g b; do
  if [ "$r" -gt 100 ] && [ "$r" -lt 170 ] && [ $((r - b)) -lt 20 ] && [ $((b - r)) -lt 20 ]; then station=$((station + 1)); fi
  if [ "$r" -gt 200 ] && [ "$g" -gt 190 ] && [ $((r - b)) -gt 20 ]; then room=$((room + 1)); fi
done < <(scan mean:0,0,800,30 "$WORK"/route_a/a[0-9]*.png)
check "route a: the last morning is at the station" test "$station" -gt 0
check "route a: the bedroom is not shown for the station" test "$room" = 0
# The title after the end, compared above its buttons (an extras button has appeared).
title=$(scan mean:0,0,800,400 "$WORK/route_a/title.png")
check "route a: the title after the end" test "$(scan mean:0,0,800,400 "$WORK/route_a/aend.png")" = "$title"

# ---- the shells' choice loaded from the title: the pier, the other ending, the extras ----
new_game route_a2
mkdir -p "$WORK/route_a2/game/save"
cp "$WORK/route_a/game/save/File2.sav" "$WORK/route_a2/game/save/"
{
  title_menu
  pick 340 497  # つづきから
  printf 'dlg-rows 1065 1\ndlg-click 1067\nwait 60\n'
  rest_pointer
  echo "shot loaded.png"
  echo "vars loaded.txt"
  printf 'move 400 265\nwait 2\nshot hover.png\n'
  pick 400 265  # the pier (blue)
  pages 3
  echo "vars pier.txt"
  pages 150
  pick 400 290  # just watch (blue)
  ending 200 a
  title_menu
  echo "shot title.png"
  pick 535 458  # おまけ
  printf 'wait 30\nshot extras.png\nquit\n'
} > "$WORK/route_a2.in"
run route_a2
check "route a2: no error box" lacks "$WORK/route_a2.out" "MSGBOX ERROR"
check "route a2: the title's load brings the picture choice back" cmp -s "$WORK/route_a/shells.png" "$WORK/route_a2/loaded.png"
check "route a2: the load brings the variables back" same_game_vars "$WORK/route_a/shells.txt" "$WORK/route_a2/loaded.txt"
# The pier's band (y 246–285) lights under the pointer, the lighthouse's does not.
check "route a2: after the load the pier's band lights" \
  test "$(scan diff:150,246,500,40 "$WORK/route_a2/loaded.png" "$WORK/route_a2/hover.png")" -gt 5000
check "route a2: after the load the lighthouse's band stays as it was" \
  test "$(scan diff:150,194,500,40 "$WORK/route_a2/loaded.png" "$WORK/route_a2/hover.png")" = 0
# Only the pier raises the affection (and gives 3 to 7 shells).
check "route a2: after the load the pier is taken" \
  test "$(value route_a2 pier.txt 好感度)" = $(($(value route_a shells.txt 好感度) + 1))
check "route a2: the pier's shells" test "$(value route_a2 pier.txt 貝殻)" -ge 3 -a "$(value route_a2 pier.txt 貝殻)" -le 7
check "route a2: the higher affection's ending" test "$(value route_a2 end.txt 結末)" = 1
check "route a2: the route is cleared" test "$(value route_a2 end.txt g_yuu_clear)" = 1
check "route a2: the title after the end" test "$(scan mean:0,0,800,400 "$WORK/route_a2/aend.png")" = "$title"
extras_button=475,438,120,40
check "route a2: the title offers the extras" \
  test "$(scan diff:$extras_button "$WORK/route_a/title.png" "$WORK/route_a2/title.png")" -gt 500
check "route a2: the extras open" test "$(scan diff:0,0,800,60 "$WORK/route_a2/title.png" "$WORK/route_a2/extras.png")" -gt 20000

# ---- the second route, saved at its talk choice in the rainy room ----
{
  from_title
  pages 160
  pick 100 542  # the fourth line: grandmother's shop
  pages 120
  rest_pointer
  echo "shot rain1.png"
  echo "wait 10"
  echo "shot rain2.png"
  echo "vars saved.txt"
  save_slot 0
  pick 100 452  # the letter
  pages 30
  echo "shot moved.png"
  load_slot 0
  rest_pointer
  echo "shot rain3.png"
  echo "wait 10"
  echo "shot rain4.png"
  echo "vars loaded.txt"
  pick 100 482  # the second line: the spring
  echo "vars spring.txt"
  for i in $(seq 400); do
    printf 'move 750 300\nclick 750 300\nwait 6\n'
    [ $((i % 2)) = 1 ] || printf 'shot b%d.png\nvars b%d.txt\n' "$i" "$i"
  done
  rest_pointer
  echo "shot bend.png"
  echo "vars end.txt"
  echo "quit"
} > "$WORK/route_b.in"
run route_b
check "route b: no error box" lacks "$WORK/route_b.out" "MSGBOX ERROR"
check "route b: loaded" contains "$WORK/route_b.out" "MSGBOX ロード"
check "route b: its talk choice waits" test "$(value route_b saved.txt 話題)" = 0
pane=70,80,175,146 wall=750,140,45,180 curtain=10,100,50,300
for pair in "rain1 rain2" "rain3 rain4"; do
  set -- $pair
  check "route b: rain in the window ($1)" test "$(scan diff:$pane "$WORK/route_b/$1.png" "$WORK/route_b/$2.png")" -gt 30
  check "route b: no rain on the wall ($1)" test "$(scan diff:$wall "$WORK/route_b/$1.png" "$WORK/route_b/$2.png")" = 0
  check "route b: no rain on the curtain ($1)" test "$(scan diff:$curtain "$WORK/route_b/$1.png" "$WORK/route_b/$2.png")" = 0
done
text=0,400,700,160
check "route b: the game went on after the save" test "$(scan diff:$text "$WORK/route_b/rain1.png" "$WORK/route_b/moved.png")" -gt 100
check "route b: the load brings the choice back" test "$(scan diff:$text "$WORK/route_b/rain1.png" "$WORK/route_b/rain3.png")" = 0
check "route b: the load brings the variables back" same_game_vars "$WORK/route_b/saved.txt" "$WORK/route_b/loaded.txt"
check "route b: after the load the second line is taken" test "$(value route_b spring.txt 話題)" = 2
check "route b: reached its ending" test "$(value route_b end.txt g_hitomi_clear)" = 1
check "route b: its own ending" test "$(value route_b end.txt 結末)" = 3
check "route b: not the other route" test "$(value route_b end.txt g_yuu_clear)" = 0
# The autumn leaves' colours over the top of the October pictures, the snow's white over the
# first ones of December (the story's date tells which frames to look at; the snow falls from the
# date's change on).
october=() december=()
for f in $(ls "$WORK"/route_b/b[0-9]*.txt | sort -V); do
  case "$(grep '^日付=' "$f" | cut -d= -f2)/$(grep '^g_hitomi_clear=' "$f" | cut -d= -f2)" in
    1015/0) october+=("${f%.txt}.png") ;;
    1223/0) [ ${#december[@]} -ge 16 ] || december+=("${f%.txt}.png") ;;
  esac
done
leaves="200,99,44;223,138,70;181,70,42;208,112,60;168,106,48;201,140,74"
leafy=0 snowy=0
if [ ${#october[@]} -gt 0 ]; then
  while read -r n; do [ "$n" -lt 10 ] || leafy=$((leafy + 1)); done < <(scan "count:0,0,800,150:$leaves" "${october[@]}")
fi
if [ ${#december[@]} -gt 0 ]; then
  while read -r n; do [ "$n" -lt 40 ] || [ "$n" -gt 20000 ] || snowy=$((snowy + 1)); done \
    < <(scan "count:0,0,800,150:255,255,255" "${december[@]}")
fi
check "route b: leaves fall in October" test "$leafy" -gt 3
check "route b: snow falls on the hill" test "$snowy" -gt 3
check "route b: the title after the end" test "$(scan mean:0,0,800,400 "$WORK/route_b/bend.png")" = "$title"

# ---- skip mode from the title to the second route's ending ----
# Ctrl starts it; choices end it, so it is started again after each (the clicks pick the
# morning's fourth line and the talk's second one, and end a skip that is still on).
{
  title_menu
  pick 195 499
  for i in $(seq 200); do
    echo "key Control"
    echo "wait 40"
    echo "move 100 542"
    echo "click 100 542"
    echo "wait 2"
    echo "move 100 482"
    echo "click 100 482"
    echo "wait 2"
  done
  echo "vars end.txt"
  echo "quit"
} > "$WORK/skip.in"
run skip
check "skip: no error box" lacks "$WORK/skip.out" "MSGBOX ERROR"
check "skip: reached the second route's ending" test "$(value skip end.txt g_hitomi_clear)" = 1
check "skip: the spring was talked of" test "$(value skip end.txt 話題)" = 2

# ---- the real window, offscreen: from the title to the first choice ----
# On the real clock; skip mode (with unread text skipped too) crosses the pages and stops at the
# choice.
if [ -x "$WINDOWED" ]; then
  new_game qt
  {
    title_menu
    echo "menu 40113"
    pick 195 499
    echo "wait 60"
    echo "key Control"
    echo "wait 1000"
    rest_pointer
    echo "shot choice.png"
    echo "vars choice.txt"
    echo "quit"
  } > "$WORK/qt.in"
  status=0
  QT_QPA_PLATFORM=offscreen "$WINDOWED" --dir "$WORK/qt/game" --input "$WORK/qt.in" --dump "$WORK/qt" \
    > "$WORK/qt.out" 2> "$WORK/qt.err" || status=$?
  check "qt: exits 0" test "$status" -eq 0
  check "qt: no error box" lacks "$WORK/qt.out" "MSGBOX ERROR"
  check "qt: at the morning choice" test "$(value qt choice.txt g_0024)" = 1
  check "qt: nothing chosen" test "$(value qt choice.txt 寄り道)" = 0
  check "qt: the choice as on the headless host" cmp -s "$WORK/route_a/morning.png" "$WORK/qt/choice.png"
else
  echo "the real window is not built; its run is left out"
fi

finish
