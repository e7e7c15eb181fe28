#!/usr/bin/env bash
# The options dialog and the command list in the running game: opened from the menu, the C key
# and the game screen; 更新 changes what the game shows and plays at once, 取り消し changes
# nothing; the same session through the real window (Qt, offscreen platform).
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/game_screen.bash"

in_range() { [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]; }

cat > "$WORK/opt.txt" <<'S'
<SndPlay bgm01,tone.wav,loop>
<WinFrame ON>
<WinClear>
あ<KW>
<KW>
#
S
mkdir -p "$WORK/gs_bgm"
gs_wav "$WORK/gs_bgm/tone.wav" 1000
gs_game "$WORK/game" "$WORK/opt.txt"
"$KRVARC" pack "$WORK/game/Bgm.arc" "$WORK/gs_bgm" > /dev/null

# Loudest sample of each half second of a WAV file.
peaks() {
  python3 - "$1" <<'PY'
import struct, sys
d = open(sys.argv[1], "rb").read()
i = d.find(b"data")
n = struct.unpack("<I", d[i + 4:i + 8])[0]
s = d[i + 8:i + 8 + n]
q = 44100 * 2
print(" ".join(str(max(abs(x) for x in struct.unpack("<%dh" % (q // 2), s[k * q:(k + 1) * q])))
               for k in range(len(s) // q)))
PY
}
nth() { echo "$1" | awk -v k="$2" '{print $k}'; }

# ---- 更新: the window colour (page 3, from the menu) and the music volume (page 4) ----
session="wait-ms 2000
shot before.png
menu 40111
dlg-dump window.txt
dlg-slider 1043 255
dlg-text 1054 300
dlg-tab 4
dlg-dump sound.txt
dlg-slider 1045 0
dlg-click 1029
wait-ms 2000
shot after.png"
gs_run "$WORK/game" applied opt.txt "$session" "$WORK/applied.wav"
check "applied: the window page opened" contains "$WORK/applied/window.txt" "1032	tabs	1	1	3"
check "applied: page 3 shows the opacity" contains "$WORK/applied/window.txt" "1054	edit	1	1	128"
check "applied: page 3 only" lacks "$WORK/applied/window.txt" "1045	slider"
check "applied: page 4 shows the full volume" contains "$WORK/applied/sound.txt" "1045	slider	1	1	100"
check "applied: the volume picture" contains "$WORK/applied/sound.txt" "1079	picture	1	1	260x29:"
gs_measure before "$WORK/applied/before.png" 700 420 80 20
gs_measure after "$WORK/applied/after.png" 700 420 80 20
gs_measure_all
read -r r g b _ <<< "$(gs_m before)"
check "before: the window is black over the black scene ($r $g $b)" test "$r" -lt 8
read -r r g b _ <<< "$(gs_m after)"
# Red 255 at full opacity.
check "after: the window is red ($r $g $b)" test "$r" -gt 240 -a "$g" -lt 8 -a "$b" -lt 8
mix=$(peaks "$WORK/applied.wav")
check "the music plays at full level before ($mix)" test "$(nth "$mix" 2)" -eq 8000
# Level 100 is −70 dB: 8000 × 10^−3.5 is about 2.5.
check "the music is all but silent at once after ($mix)" in_range "$(nth "$mix" 6)" 0 4

# ---- 取り消し, C and the command list ----
session="wait-ms 1000
key C
dlg-dump c.txt
dlg-click 1034
dlg-tab 3
dlg-slider 1043 255
dlg-tab 4
dlg-slider 1045 0
dlg-click 1030
wait-ms 1000
shot cancelled.png
menu 40129
dlg-dump commands.txt
dlg-key Escape
wait 3
menu 40129
dlg-click 1080
wait-ms 1000"
gs_run "$WORK/game" cancelled opt.txt "$session" "$WORK/cancelled.wav"
check "C opens the font page" contains "$WORK/cancelled/c.txt" "1032	tabs	1	1	1"
check "the font page lists IPAGothic" contains "$WORK/cancelled/c.txt" "IPAGothic"
# A second options dialog would have taken the dump meant for the command list.
check "C opens one dialog; the menu opens the command list" contains "$WORK/cancelled/commands.txt" "0	dialog	1	1	ｺﾏﾝﾄﾞ一覧"
check "the command list has its button" contains "$WORK/cancelled/commands.txt" "1080	button	1	1	閉じる"
check "no dialog command failed" lacks "$WORK/cancelled.err" "cannot do this"
gs_measure cancelled "$WORK/cancelled/cancelled.png" 700 420 80 20
gs_measure_all
read -r r g b _ <<< "$(gs_m cancelled)"
check "cancelled: the window stays black ($r $g $b)" test "$r" -lt 8
mix=$(peaks "$WORK/cancelled.wav")
check "cancelled: the music plays on at full level ($mix)" test "$(nth "$mix" 4)" -eq 8000
check "cancelled: the settings file keeps the volume" test "$(od -An -tu4 -j10700 -N4 "$WORK/cancelled.game/sys/system.dat" | tr -d ' ')" = 0
check "applied: the settings file keeps the new volume" test "$(od -An -tu4 -j10700 -N4 "$WORK/applied.game/sys/system.dat" | tr -d ' ')" = 100

# ---- the text speed takes effect at the next page ----
cat > "$WORK/speed.txt" <<'S'
<WinClear>
あ<KW>
<WinClear>
いろはにほへとちりぬるを<KW>
<KW>
#
S
gs_game "$WORK/speedgame" "$WORK/speed.txt"
for name in slow fast; do
  change=""
  [ "$name" = slow ] || change="menu 40110
dlg-slider 1037 10
dlg-click 1029"
  gs_run "$WORK/speedgame" "$name" speed.txt "wait 30
$change
wait 3
click 400 300
wait 3
shot page.png"
  # The right half of the second page's line.
  gs_measure "$name" "$WORK/$name/page.png" 180 432 120 30
done
gs_measure_all
check "the default speed is still revealing the line ($(gs_lit slow))" test "$(gs_lit slow)" -eq 0
check "the fastest speed shows the whole line at once ($(gs_lit fast))" test "$(gs_lit fast)" -gt 20

# ---- the same through the real window ----
if [ -x "$WINDOWED" ]; then
  mkdir -p "$WORK/qt"
  cp -r "$WORK/game" "$WORK/qt.game"
  cat > "$WORK/qt.in" <<'IN'
wait 20
menu 40110
dlg-dump message.txt
dlg-slider 1037 10
dlg-tab 3
dlg-text 1044 300
dlg-dump window.txt
dlg-tab 4
dlg-click 1051
dlg-click 1046
dlg-dump sound.txt
dlg-click 1029
wait 10
shot after.png
menu 40129
dlg-key Escape
wait 3
IN
  status=0
  QT_QPA_PLATFORM=offscreen "$WINDOWED" --dir "$WORK/qt.game" --start opt.txt --input "$WORK/qt.in" \
    --dump "$WORK/qt" > "$WORK/qt.out" 2> "$WORK/qt.err" || status=$?
  check "qt: exits 0" test "$status" -eq 0
  check "qt: the message page opened" contains "$WORK/qt/message.txt" "1032	tabs	1	1	2"
  check "qt: the typed 300 shows 255" contains "$WORK/qt/window.txt" "1044	edit	1	1	255"
  check "qt: the slider followed" contains "$WORK/qt/window.txt" "1043	slider	1	1	255"
  check "qt: unticking BGM unticked all-mute" contains "$WORK/qt/sound.txt" "1051	check	1	1	0"
  check "qt: SE stays muted" contains "$WORK/qt/sound.txt" "1048	check	1	1	1"
  check "qt: no dialog command failed" lacks "$WORK/qt.err" "cannot do this"
  check "qt: text speed stored as 0" test "$(od -An -tu4 -j92 -N4 "$WORK/qt.game/sys/system.dat" | tr -d ' ')" = 0
  check "qt: window red stored as 255" test "$(od -An -tu4 -j10680 -N4 "$WORK/qt.game/sys/system.dat" | tr -d ' ')" = 255
  gs_measure qt "$WORK/qt/after.png" 700 420 80 20
  gs_measure_all
  read -r r g b _ <<< "$(gs_m qt)"
  check "qt: the window turned red at once ($r $g $b)" test "$r" -gt 100
fi

finish
