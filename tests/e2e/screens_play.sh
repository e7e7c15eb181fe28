#!/usr/bin/env bash
# The date card, the schedule screen and the flow chart in the running game, with the demo
# game's pictures and tables and a short story of its own: the card fades in and out, a
# command picked on the schedule reaches "SEL_PID", the changed value blinks, and the flow
# chart opened from the system menu gives the screen back unchanged; once more through the
# real window.
source "$(dirname "$0")/lib/common.bash"

# The demo archives of this build, or those named by KRV_GAME_DATA, and the generated scripts
# and tables beside them.
data="${KRV_GAME_DATA:-$KRV_BUILD_DIR/game/data}"
gen="${data%/data}/gen/script"
if [ ! -e "$data/Pict.arc" ] || [ ! -d "$gen" ]; then
  echo "the demo game is not built; nothing to play"
  exit 0
fi
stats() { python3 "$(dirname "$0")/lib/png_stats.py" "$@"; }
value() { grep "^$2=" "$WORK/$1/vars.txt" | cut -d= -f2; }

game="$WORK/game"
mkdir -p "$game" "$WORK/script"
cp "$data"/Pict.arc "$data"/Bgm.arc "$data"/Se.arc "$data"/Voice.arc "$game/"
cp "$gen"/* "$WORK/script/"
sed 's/$/\r/' > "$WORK/script/screens.txt" <<'S'
<SystemIcon ON>
<WinFrame ON>
<Mov prologue_route,1>
<Mov g_0001,1>
<Mov g_0016,1>
<BgSet bg_room.bmp>
<UpDate Normal>
<WinClear>
はじまり。<KW>
<Mov 日付,815>
<WinClear>
<Date W>
<WinClear>
日付のあと。<KW>
<Mov SEL_CID,0>
<Mov A_00_CMD,1>
<Mov A_03_CMD,1>
<WinClear>
<PlayStart>
<Mov picked,SEL_PID>
<Add A_体力,5>
<PlayEnd>
<WinClear>
おわり。<KW>
<Mov done,1>
#
S
printf 'picked,-1,-1,100\r\ndone,0,0,1\r\n' >> "$WORK/script/num.csv"
"$KRVARC" pack "$game/Script.arc" --compress --to-cp932 "$WORK/script" > /dev/null

# Frames (33 or 34 virtual ms each): the card's fade-in takes about 24, the hold 30.
cat > "$WORK/play.in" <<'I'
wait 10
shot page.png
click 400 300
wait 12
shot card_fading.png
wait 20
shot card.png
wait 60
shot after_card.png
click 400 300
wait 30
shot schedule.png
move 500 168
wait 2
shot hover.png
click 500 184
wait 2
click 500 217
wait 40
vars picked.txt
wait 10
shot blink.png
wait 80
shot before_flow.png
menu 40130
wait 30
shot flow.png
move 100 575
wait 2
shot flow_back.png
click 100 575
wait 3
shot after_flow.png
click 400 300
wait 10
vars vars.txt
quit
I
mkdir -p "$WORK/h"
"$HEADLESS" --headless --dir "$game" --start screens.txt --input "$WORK/play.in" --dump "$WORK/h" > "$WORK/h.out"
check "no error box" lacks "$WORK/h.out" "MSGBOX ERROR"
mean() { stats "$WORK/h/$1" "${@:2}" | awk '/mean/ {print $2 + $3 + $4}'; }
check "the white card" test "$(mean card.png 0 0 800 150)" -eq 765
check "its date is drawn in black" test "$(mean card.png 240 180 220 100)" -lt 700
check "the card fades in" test "$(mean card_fading.png 0 0 800 150)" -lt 765
check "the card fades out again" test "$(mean after_card.png 0 0 800 150)" -lt 700
check "the third button gives SEL_PID 3" test "$(grep '^SEL_PID=' "$WORK/h/picked.txt" | cut -d= -f2)" = 3
check "the story reads it" test "$(value h picked)" = 3
check "the schedule shows over the game screen" test "$(mean schedule.png 475 161 88 176)" -ne \
  "$(mean page.png 475 161 88 176)"
check "the hovered button lights" test "$(mean hover.png 476 162 86 12)" -ne "$(mean schedule.png 476 162 86 12)"
check "the flow chart shows" test "$(mean flow.png 0 0 800 600)" -ne "$(mean before_flow.png 0 0 800 600)"
check "its back button lights" test "$(mean flow_back.png 65 560 105 35)" -ne "$(mean flow.png 65 560 105 35)"
check "closing gives the screen back" cmp -s "$WORK/h/before_flow.png" "$WORK/h/after_flow.png"
check "the story goes on to its end" test "$(value h done)" = 1

if [ -x "$WINDOWED" ]; then
  # The real window on the real clock: clicks until the end, the schedule's third button
  # among them, and the flow chart opened and closed on the way.
  {
    echo "wait 10"
    for _ in $(seq 6); do echo "click 400 300"; echo "wait 20"; done
    for _ in $(seq 4); do echo "click 500 217"; echo "wait 20"; done
    echo "menu 40130"; echo "wait 30"; echo "click 100 575"; echo "wait 5"
    for _ in $(seq 10); do echo "click 400 300"; echo "wait 20"; done
    echo "vars vars.txt"
  } > "$WORK/qt.in"
  mkdir -p "$WORK/qt"
  status=0
  QT_QPA_PLATFORM=offscreen "$WINDOWED" --dir "$game" --start screens.txt --input "$WORK/qt.in" \
    --dump "$WORK/qt" > "$WORK/qt.out" 2> "$WORK/qt.err" || status=$?
  check "qt: exits 0" test "$status" -eq 0
  check "qt: no error box" lacks "$WORK/qt.out" "MSGBOX ERROR"
  check "qt: the third button" test "$(value qt picked)" = 3
  check "qt: reached the end" test "$(value qt done)" = 1
fi

finish
