#!/usr/bin/env bash
# The windows of the game screen on the headless host: the wheel and Page Up opening the backlog,
# the wait mark, the cross-fades of hiding and showing, the picture while text is revealed.
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/game_screen.bash"

# ---- the wheel (and Page Up) opens the backlog only with entries and with the windows shown ----
# The backlog dims the scene: the green background goes from 128 to 64.
cat > "$WORK/backlog.txt" <<'S'
<BgSetColor 0,128,0>
<UpDate Normal>
<WinClear>
まだ<TW>
<Mov flag_a,1>
<WinClear>
いち<KW>
<Mov flag_a,2>
<WinClear>
に<KW>
<Mov flag_a,3>
<KW>
#
S
gs_game "$WORK/backloggame" "$WORK/backlog.txt"
gs_run "$WORK/backloggame" bl backlog.txt "wait 5
wheel up
wait 5
shot empty.png
click 400 300
wait 5
wheel down
wait 5
shot down.png
wheel up
wait 5
shot open.png
click 400 300
wait 5
vars v.txt
rclick 400 300
wait 5
shot closed.png
key Escape
wait 10
wheel up
wait 5
shot hidden.png
key Return
wait 10
key PageUp
wait 5
shot pageup.png"
for shot in empty down open closed hidden pageup; do gs_measure "bl.$shot" "$WORK/bl/$shot.png" 0 0 800 300; done
gs_measure_all
check "backlog: no entries, the wheel opens nothing" test "$(gs_rgb bl.empty)" = "0 128 0"
check "backlog: the wheel turned down opens nothing" test "$(gs_rgb bl.down)" = "0 128 0"
check "backlog: opened by the wheel" test "$(gs_rgb bl.open)" = "0 64 0"
check "backlog: a click in it does not advance the story" test "$(gs_value bl v.txt flag_a)" = 1
check "backlog: right click closes it" test "$(gs_rgb bl.closed)" = "0 128 0"
check "backlog: not opened while the windows are hidden" test "$(gs_rgb bl.hidden)" = "0 128 0"
check "backlog: Page Up opens it" test "$(gs_rgb bl.pageup)" = "0 64 0"

# ---- the wait mark: only while waiting for a click, cycling through its three frames ----
cat > "$WORK/mark.txt" <<'S'
<WaitIcon ON>
<WinClear>
あいうえおかきくけこ<KW>
<WinClear>
【ヒナタ】
「さしすせそ」<KW>
<SltAdd 0,a,えらぶ>
<SltRun>
[a]
<KW>
#
S
gs_game "$WORK/markgame" "$WORK/mark.txt"
input="wait 3
shot reveal.png"
for i in 1 2 3 4 5 6; do input="$input
wait 10
shot wait$i.png"; done
input="$input
click 400 300"
for i in 1 2 3 4; do input="$input
wait 1
shot speaker$i.png"; done
input="$input
wait 20
click 400 300
wait 10
shot choice.png"
gs_run "$WORK/markgame" mark mark.txt "$input"
for shot in reveal wait1 wait2 wait3 wait4 wait5 wait6 speaker1 speaker2 speaker3 speaker4 choice; do
  gs_measure "mark.$shot" "$WORK/mark/$shot.png" 732 570 24 24
done
gs_measure_all
black="0 0 0"
check "mark: not during the reveal" test "$(gs_rgb mark.reveal)" = "$black"
frames=""
for i in 1 2 3 4 5 6; do frames="$frames$(gs_rgb "mark.wait$i" | tr ' ' ',') "; done
# Ten frames apart, the three frames (red, green, white) follow each other in a cycle.
check "mark: cycles through its frames" bash -c '
  set -- $1
  for c in "$@"; do case $c in 255,0,0|0,255,0|255,255,255) ;; *) exit 1 ;; esac; done
  [ "$1" != "$2" ] && [ "$2" != "$3" ] && [ "$1" != "$3" ] && [ "$1 $2 $3" = "$4 $5 $6" ]' _ "$frames"
for i in 1 2 3 4; do
  check "mark: not in the pause after a speaker ($i)" test "$(gs_rgb "mark.speaker$i")" = "$black"
done
check "mark: not during a text choice" test "$(gs_rgb mark.choice)" = "$black"

# ---- hiding and showing cross-fade over about 100 ms: the frame (64 over the green 128) fades ----
cat > "$WORK/fade.txt" <<'S'
<WinFrame ON>
<BgSetColor 0,128,0>
<UpDate Normal>
<WinClear>
あいう<KW>
<KW>
#
S
gs_game "$WORK/fadegame" "$WORK/fade.txt"
input="wait 10
shot before.png
key Escape"
for i in 1 2 3 4 5 6; do input="$input
shot hide$i.png
wait 1"; done
input="$input
wait 5
key Escape"
for i in 1 2 3 4 5 6; do input="$input
shot show$i.png
wait 1"; done
gs_run "$WORK/fadegame" fade fade.txt "$input"
for i in 1 2 3 4 5 6; do
  gs_measure "fade.hide$i" "$WORK/fade/hide$i.png" 0 500 800 50
  gs_measure "fade.show$i" "$WORK/fade/show$i.png" 0 500 800 50
done
gs_measure fade.mark "$WORK/fade/before.png" 732 570 24 24
gs_measure fade.beside "$WORK/fade/before.png" 700 570 24 24
gs_measure_all
check "mark: not without WaitIcon" test "$(gs_rgb fade.mark)" = "$(gs_rgb fade.beside)"
green() { gs_rgb "$1" | awk '{print $2}'; }
levels() { local k out=""; for k in 1 2 3 4 5 6; do out="$out $(green "fade.$1$k")"; done; echo $out; }
hide=$(levels hide)
show=$(levels show)
# Monotonous from the frame's level to the scene's and back, with steps in between.
check "hide fades: $hide" bash -c 'set -- $1; [ $1 -le 64 ] && [ $6 -eq 128 ] && p=0 && for v; do [ $v -ge $p ] || exit 1; p=$v; done; for v; do [ $v -gt 70 ] && [ $v -lt 122 ] && exit 0; done; exit 1' _ "$hide"
check "show fades: $show" bash -c 'set -- $1; [ $1 -ge 122 ] && [ $6 -le 64 ] && p=255 && for v; do [ $v -le $p ] || exit 1; p=$v; done; for v; do [ $v -gt 70 ] && [ $v -lt 122 ] && exit 0; done; exit 1' _ "$show"

# ---- while text is revealed only the parts' area is rebuilt, and it looks as when all is ----
cat > "$WORK/partial.txt" <<'S'
<SystemIcon ON>
<WinFrame ON>
<BgSetColor 0,128,0>
<UpDate Normal>
<WinClear>
あいうえおかきくけこさしすせそたちつてと<KW>
<KW>
#
S
gs_game "$WORK/partialgame" "$WORK/partial.txt"
gs_run "$WORK/partialgame" partial partial.txt "wait 8
shot mid.png
wait 40
shot end.png"
for shot in mid end; do
  gs_measure "partial.$shot.first" "$WORK/partial/$shot.png" 46 432 22 40
  gs_measure "partial.$shot.frame" "$WORK/partial/$shot.png" 600 480 200 80
  gs_measure "partial.$shot.bar" "$WORK/partial/$shot.png" 0 576 800 16
  gs_measure "partial.$shot.scene" "$WORK/partial/$shot.png" 0 0 800 400
  gs_measure "partial.$shot.rest" "$WORK/partial/$shot.png" 266 432 220 40
done
gs_measure_all
check "partial: the reveal is under way" test "$(gs_lit partial.mid.rest)" -lt "$(gs_lit partial.end.rest)"
for region in first frame bar scene; do
  check "partial: $region as in the whole picture" test "$(gs_m "partial.mid.$region")" = "$(gs_m "partial.end.$region")"
done

# ---- windows 1 and 2 write into their own text layers, where WinPos put them ----
# Window 2 at (440, -20) has its text at (486, 12), window 1 at (44, 36) at (90, 68), window 0
# keeps (46, 432); with WinDisplay on all three stay over the picture during a cross-fade.
cat > "$WORK/places.txt" <<'S'
<BgSetColor 0,128,0>
<UpDate Normal>
<WinCurrent 2>
<WinPos 440,-20>
<WinClear>
ばしょ<TW 300>
<WinCurrent 1>
<WinPos 44,36>
<WinClear>
てがみ<TW 300>
<WinCurrent 0>
<WinClear>
ほんぶん<KW>
<WinDisplay ON>
<BgSetColor 0,0,128>
<UpDate Cross,3000>
<KW>
#
S
gs_game "$WORK/placesgame" "$WORK/places.txt"
gs_run "$WORK/placesgame" places places.txt "wait 60
shot still.png
click 400 300
wait 20
shot fade.png"
for shot in still fade; do
  gs_measure "places.$shot.w2" "$WORK/places/$shot.png" 486 12 80 40
  gs_measure "places.$shot.w1" "$WORK/places/$shot.png" 90 68 80 40
  gs_measure "places.$shot.w0" "$WORK/places/$shot.png" 46 432 90 40
  gs_measure "places.$shot.scene" "$WORK/places/$shot.png" 300 200 100 100
done
gs_measure_all
check "places: the cross-fade is under way in the second shot" test "$(gs_rgb places.fade.scene)" != "$(gs_rgb places.still.scene)"
for shot in still fade; do
  for w in w0 w1 w2; do
    check "places: $shot: text of ${w#w} in its own place" test "$(gs_lit "places.$shot.$w")" -gt 30
  done
done

finish
