#!/usr/bin/env bash
# The demo game's two routes played to their endings on the headless host, each with a save on a
# page after a choice and a load after reading on: the first route's boards leave before the
# result is told and its last morning is at the station; the second route's rain falls behind the
# room's window only, comes back after the load, and its autumn leaves and snow fall. Both endings
# return to the title menu. Skip mode reaches the second route's ending.
source "$(dirname "$0")/lib/common.bash"

data="${KRV_GAME_DATA:-$KRV_BUILD_DIR/game/data}"
if [ ! -e "$data/Script.arc" ]; then
  echo "the demo game's archives are not built; nothing to play"
  exit 0
fi
# Every run has a game folder of its own: the clear variables are kept in its sys/.
new_game() {
  mkdir -p "$WORK/$1/game"
  cp "$data"/*.arc "$WORK/$1/game/"
  [ ! -d "$data/Movie" ] || cp -r "$data/Movie" "$WORK/$1/game/"
}
run() {  # run NAME [OPTION...]: plays $WORK/NAME.in, dumps in $WORK/NAME
  local name=$1
  shift
  new_game "$name"
  "$HEADLESS" --headless --dir "$WORK/$name/game" "$@" --input "$WORK/$name.in" --dump "$WORK/$name" \
    > "$WORK/$name.out" 2> "$WORK/$name.err" || echo "run $name failed" >&2
}
scan() { python3 "$(dirname "$0")/lib/frame_scan.py" "$@"; }
value() { grep "^$3=" "$WORK/$1/$2" | cut -d= -f2; }
save_slot1() { printf 'key S\ndlg-rows 1065 0\ndlg-click 1067\nwait 5\n'; }
load_slot1() { printf 'key L\ndlg-rows 1065 0\ndlg-click 1067\nwait 5\n'; }
# clicks N X Y [SHOT-PREFIX]: N clicks on (X, Y), a shot after each when a prefix is given.
clicks() {
  local i
  for i in $(seq "$1"); do
    echo "move $2 $3"
    echo "click $2 $3"
    echo "wait 6"
    [ -z "${4:-}" ] || echo "shot $4$i.png"
  done
}

# The title menu, to compare the pictures after the endings with (above its buttons, which grow
# an extras button once a route is cleared): a click skips the logos.
printf 'wait 5\nclick 400 300\nwait 30\nshot title.png\nquit\n' > "$WORK/title.in"
run title
title=$(scan mean:0,0,800,400 "$WORK/title/title.png")
check "the title menu is not black" test "$title" != "0 0 0"

# ---- the first route: the shop in the morning, saved on the pier's page ----
# Clicks on the first line of the morning choice go to the shop; then they land beside the
# bands of the picture choice, which waits.
{
  echo "wait 345"
  clicks 300 100 452
  echo "shot board.png"
  echo "click 400 280"  # the pier (blue)
  echo "wait 90"
  echo "shot pier.png"
  echo "vars saved.txt"
  save_slot1
  clicks 5 100 452
  echo "shot moved.png"
  load_slot1
  echo "shot loaded.png"
  echo "vars loaded.txt"
  # On to the photo choice, which waits as well; then "just watch" (blue).
  clicks 300 100 452
  echo "click 400 290"
  echo "wait 20"
  # To the end; (500, 168) is the first command of the schedule days.
  for i in $(seq 400); do
    echo "click 100 452"
    echo "wait 4"
    echo "click 500 168"
    echo "wait 4"
    echo "shot a$i.png"
  done
  echo "vars end.txt"
  echo "quit"
} > "$WORK/route_a.in"
run route_a --start main.txt
check "route a: no error box" lacks "$WORK/route_a.out" "MSGBOX ERROR"
check "route a: saved" test -s "$WORK/route_a/game/save/File1.sav"
check "route a: loaded" contains "$WORK/route_a.out" "MSGBOX ロード"
# Game variables only: the flow chart's marks (g_) are system variables, which a load keeps.
game_vars() { grep -v '^[gG]_' "$1"; }
same_game_vars() { cmp -s <(game_vars "$1") <(game_vars "$2"); }
bands=150,190,500,150
check "route a: the board is gone before the pier's text" test "$(scan diff:$bands "$WORK/route_a/board.png" "$WORK/route_a/pier.png")" -gt 20000
check "route a: the game went on after the save" test "$(scan diff:0,400,700,160 "$WORK/route_a/pier.png" "$WORK/route_a/moved.png")" -gt 100
check "route a: the load brings the page back" test "$(scan diff:0,0,800,560 "$WORK/route_a/pier.png" "$WORK/route_a/loaded.png")" = 0
check "route a: the load brings the variables back" same_game_vars "$WORK/route_a/saved.txt" "$WORK/route_a/loaded.txt"
pier=$(value route_a saved.txt 貝殻)
check "route a: the pier's shells" test "$pier" -ge 3 -a "$pier" -le 7
check "route a: reached its ending" test "$(value route_a end.txt g_yuu_clear)" = 1
check "route a: not the other ending" test "$(value route_a end.txt g_hitomi_clear)" = 0
# The top rows: the station's roof is grey, the bedroom's wall cream. After the photo
# choice the story shows the station and never the bedroom.
station=0 room=0
while read -r r g b; do
  if [ "$r" -gt 100 ] && [ "$r" -lt 170 ] && [ $((r - b)) -lt 20 ] && [ $((b - r)) -lt 20 ]; then station=$((station + 1)); fi
  if [ "$r" -gt 200 ] && [ "$g" -gt 190 ] && [ $((r - b)) -gt 20 ]; then room=$((room + 1)); fi
done < <(scan mean:0,0,800,30 "$WORK"/route_a/a*.png)
check "route a: the last morning is at the station" test "$station" -gt 0
check "route a: the bedroom is not shown for the station" test "$room" = 0
check "route a: the title after the end" test "$(scan mean:0,0,800,400 "$WORK/route_a/a400.png")" = "$title"

# ---- the second route: grandmother's shop, saved in the rainy room ----
# Clicks on the fourth line of the morning choice; the talk choice has two lines, so the
# clicks stop there.
{
  echo "wait 345"
  clicks 160 100 542
  echo "shot rain1.png"
  echo "wait 10"
  echo "shot rain2.png"
  echo "click 100 452"  # the letter
  echo "wait 90"
  echo "shot saved.png"
  echo "vars saved.txt"
  save_slot1
  clicks 30 100 542
  echo "shot moved.png"
  load_slot1
  echo "shot rain3.png"
  echo "wait 10"
  echo "shot rain4.png"
  echo "vars loaded.txt"
  clicks 400 100 542 b
  echo "vars end.txt"
  echo "quit"
} > "$WORK/route_b.in"
run route_b --start main.txt
check "route b: no error box" lacks "$WORK/route_b.out" "MSGBOX ERROR"
check "route b: loaded" contains "$WORK/route_b.out" "MSGBOX ロード"
pane=70,80,175,146 wall=750,140,45,180 curtain=10,100,50,300
for pair in "rain1 rain2" "rain3 rain4"; do
  set -- $pair
  check "route b: rain in the window ($1)" test "$(scan diff:$pane "$WORK/route_b/$1.png" "$WORK/route_b/$2.png")" -gt 30
  check "route b: no rain on the wall ($1)" test "$(scan diff:$wall "$WORK/route_b/$1.png" "$WORK/route_b/$2.png")" = 0
  check "route b: no rain on the curtain ($1)" test "$(scan diff:$curtain "$WORK/route_b/$1.png" "$WORK/route_b/$2.png")" = 0
done
check "route b: the letter was chosen" test "$(value route_b saved.txt 話題)" = 1
text=0,400,700,160
check "route b: the game went on after the save" test "$(scan diff:$text "$WORK/route_b/saved.png" "$WORK/route_b/moved.png")" -gt 100
check "route b: the load brings the page back" test "$(scan diff:$text "$WORK/route_b/saved.png" "$WORK/route_b/rain3.png")" = 0
check "route b: the load brings the variables back" same_game_vars "$WORK/route_b/saved.txt" "$WORK/route_b/loaded.txt"
check "route b: reached its ending" test "$(value route_b end.txt g_hitomi_clear)" = 1
check "route b: not the other ending" test "$(value route_b end.txt g_yuu_clear)" = 0
# The autumn leaves' colours and the snow's white over the top of the picture.
leaves="200,99,44;223,138,70;181,70,42;208,112,60;168,106,48;201,140,74"
leafy=0 snowy=0
while read -r n; do [ "$n" -lt 10 ] || leafy=$((leafy + 1)); done < <(scan "count:0,0,800,150:$leaves" "$WORK"/route_b/b*.png)
while read -r n; do [ "$n" -lt 40 ] || [ "$n" -gt 20000 ] || snowy=$((snowy + 1)); done \
  < <(scan "count:0,0,800,150:255,255,255" "$WORK"/route_b/b*.png)
check "route b: leaves fall in October" test "$leafy" -gt 3
check "route b: snow falls on the hill" test "$snowy" -gt 3
check "route b: the title after the end" test "$(scan mean:0,0,800,400 "$WORK/route_b/b400.png")" = "$title"

# ---- skip mode to the second route's ending ----
# Ctrl starts it; choices end it, so it is started again after each.
{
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
run skip --start main.txt
check "skip: no error box" lacks "$WORK/skip.out" "MSGBOX ERROR"
check "skip: reached the second route's ending" test "$(value skip end.txt g_hitomi_clear)" = 1

finish
