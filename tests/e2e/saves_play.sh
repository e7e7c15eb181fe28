#!/usr/bin/env bash
# Saving and loading on the headless host: a game saved in the middle of a scene (a character,
# two windows with text, looping music, variables) comes back exactly after a restart and a
# load; saving again at once gives the same state; rain comes back; a damaged file is refused
# with the game untouched; a kill -9 during repeated saves never leaves a broken slot.
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/game_screen.bash"

gs_bmps "$WORK" "chr.bmp 32 200 300 0,0,200,300,255,128,0 40,40,120,60,0,0,255"
mkdir -p "$WORK/bgm"
gs_wav "$WORK/bgm/tone.wav" 3000
cat > "$WORK/main.txt" <<'S'
<BgSetColor 0,64,128>
<ChrSet 0,chr.bmp>
<UpDate Normal>
<SndPlay bgm01,tone.wav,loop>
<SceneSet 保存の場面>
<Mov flag_a,7>
<WinClear>
下の窓の文です。<KW>
<WinCurrent 1>
<WinPos 0,0>
<WinFrame ON>
<WinClear>
上の窓の文、二行目へ<CR>続きます。<KW>
<Mov flag_a,9>
<SndStop bgm01>
<ChrDel 0>
<BgSetColor 128,0,0>
<UpDate Normal>
<WinClear>
変わった。<KW>
<Rain ON>
<WinClear>
雨です。<KW>
<Rain OFF>
<BgSetColor 0,0,0>
<UpDate Normal>
<WinClear>
終わり。<KW>
S
game="$WORK/game"
gs_game "$game" "$WORK/chr.bmp" "$WORK/main.txt"
"$KRVARC" pack "$game/Bgm.arc" "$WORK/bgm" >/dev/null

run() {  # run NAME INPUT-TEXT: the game from main.txt with the input, dumps in $WORK/NAME
  mkdir -p "$WORK/$1"
  printf '%s\n' "$2" > "$WORK/$1.in"
  "$HEADLESS" --headless --dir "$game" --start main.txt --input "$WORK/$1.in" --dump "$WORK/$1" \
    --audio-out "$WORK/$1/mix.wav" > "$WORK/$1.out" 2> "$WORK/$1.err" || echo "run $1 failed" >&2
}
# rms WAV FROM_MS TO_MS: the loudness of a part of a mix
rms() {
  python3 - "$@" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
body = data[44:]
a, b = int(sys.argv[2]) * 176400 // 1000 // 4 * 4, int(sys.argv[3]) * 176400 // 1000 // 4 * 4
samples = struct.unpack("<%dh" % ((b - a) // 2), body[a:b])
print(int((sum(s * s for s in samples) / max(1, len(samples))) ** 0.5))
PY
}
# state_block FILE: the state block of a save file (bytes 37212 to the end), as a hash
differs() { ! cmp -s "$1" "$2"; }
state_block() { tail -c +37213 "$1" | md5sum | cut -d' ' -f1; }

# ---- saved in the middle of the scene, quit, started again, loaded ----
run save "wait 40
click 400 300
wait 40
shot before.png
vars before.txt
key S
dlg-rows 1065 0
dlg-click 1067
wait 5
click 400 300
wait 40
shot changed.png
quit"
check "save: the save question" contains "$WORK/save.out" "MSGBOX セーブ	セーブしてもよろしいですか"
check "save: File1.sav of 122548 bytes" test "$(stat -c %s "$game/save/File1.sav" 2>/dev/null)" = 122548
check "save: read flags written" test -s "$game/sys/kidoku.dat"
check "save: the game went on" test "$(gs_value save vars_changed flag_a)" = ""
check "save: no error" lacks "$WORK/save.out" "ERROR"

run load "wait 40
click 400 300
wait 40
click 400 300
wait 20
vars other.txt
key L
dlg-rows 1065 0
dlg-click 1067
wait 2
shot after.png
vars after.txt
key S
dlg-rows 1065 1
dlg-click 1067
wait-ms 1500"
check "load: the load question" contains "$WORK/load.out" "MSGBOX ロード	ロードしてもよろしいですか"
check "load: elsewhere before the load" test "$(gs_value load other.txt flag_a)" = 9
check "load: variables as saved" cmp -s "$WORK/save/before.txt" "$WORK/load/after.txt"
check "load: the screen as saved" cmp -s "$WORK/save/before.png" "$WORK/load/after.png"
check "load: the changed screen differed" differs "$WORK/save/before.png" "$WORK/save/changed.png"
check "load: saving again gives the same state" test "$(state_block "$game/save/File1.sav")" = "$(state_block "$game/save/File2.sav")"
# The music was stopped before the load and plays again after it: the last second of the mix.
total=$(( ($(stat -c %s "$WORK/load/mix.wav") - 44) * 1000 / 176400 ))
check "load: the music plays again" test "$(rms "$WORK/load/mix.wav" $((total - 1000)) $((total - 100)))" -gt 1000
check "load: no error" lacks "$WORK/load.out" "ERROR"

# ---- rain: saved while it falls, loaded after it stopped ----
run rain "wait 40
click 400 300
wait 40
click 400 300
wait 40
click 400 300
wait-ms 1500
key S
dlg-rows 1065 2
dlg-click 1067
wait 5
click 400 300
wait 40
shot dry.png
key L
dlg-rows 1065 2
dlg-click 1067
wait-ms 1500
shot wet.png"
distinct() { python3 "$(dirname "$0")/lib/png_stats.py" "$1" 0 100 800 280 | awk '/distinct/ {print $2}'; }
gs_measure wet "$WORK/rain/wet.png" 0 210 800 150
gs_measure_all
check "rain: no drops after it stopped" test "$(distinct "$WORK/rain/dry.png")" = 1
check "rain: the red scene again" test "$(gs_rgb wet | awk '{print $1}')" -ge 128
check "rain: drops again after the load" test "$(distinct "$WORK/rain/wet.png")" -gt 3

# ---- damaged files are refused and the game is untouched ----
cp "$game/save/File1.sav" "$WORK/good.sav"
head -c 122547 "$WORK/good.sav" > "$game/save/File1.sav"
python3 - "$WORK/good.sav" "$game/save/File2.sav" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[37212:37212 + 32] = bytes(32)  # the script name gone (all zero before scrambling is not zero after)
open(sys.argv[2], "wb").write(data)
PY
run damaged "wait 40
shot start.png
key L
dlg-dump list.txt
dlg-rows 1065 0
dlg-click 1067
dlg-rows 1065 1
dlg-click 1067
dlg-key Escape
wait 5
shot untouched.png
vars untouched.txt"
check "damaged: the short file is listed as damaged" contains "$WORK/damaged/list.txt" "1065	row	0	0	0	#FFFFFF	1	0000 00/00 00:00	データ破損"
check "damaged: two refusals" test "$(grep -c "MSGBOX ERROR	データが破損しています" "$WORK/damaged.out")" = 2
check "damaged: the screen is untouched" cmp -s "$WORK/damaged/start.png" "$WORK/damaged/untouched.png"
check "damaged: the variables are untouched" test "$(gs_value damaged untouched.txt flag_a)" = 7

# ---- kill -9 during repeated saves: the slot is always a whole file ----
cp "$WORK/good.sav" "$game/save/File1.sav"
{
  echo "wait 40"
  echo "key S"
  echo "dlg-rows 1065 0"
  for i in $(seq 400); do echo "dlg-click 1068"; done
} > "$WORK/kill.in"
broken=0
for delay in 0.3 0.6 0.9 1.2 1.5; do
  "$HEADLESS" --headless --dir "$game" --start main.txt --input "$WORK/kill.in" > /dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  size=$(stat -c %s "$game/save/File1.sav" 2>/dev/null || echo 0)
  [ "$size" = 122548 ] || broken=$((broken + 1))
done
check "kill: File1.sav always whole" test "$broken" = 0
run afterkill "wait 40
key L
dlg-dump list.txt
dlg-rows 1065 0
dlg-click 1067
wait 2
vars loaded.txt"
check "kill: the slot still loads" test "$(gs_value afterkill loaded.txt flag_a)" = 7
check "kill: no temporary files are left after the next scan" test -z "$(ls "$game/save" | grep -v '^File[0-9]*\.sav$' || true)"

finish
