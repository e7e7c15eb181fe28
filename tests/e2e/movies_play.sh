#!/usr/bin/env bash
# MoviePlay in the real application: a movie made here (320 × 240, red, green and blue for 500 ms
# each, a 441 Hz tone) plays while the story waits, with its pictures in the shots at their times
# and its tone in the mix, and the story goes on after it; the MCI-style player of DIB mode fills
# the picture and a click ends it; the DS-style player ignores the click unless the setting is on;
# a missing file, a name with "..", an empty and a truncated file each give their message and the
# story goes on.
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/game_screen.bash"
KRVMOVIE="$KRV_BUILD_DIR/tools/krvmovie"

# near "R G B" "R G B": every channel within 8 (the movie is coded with loss).
near() {
  local a=($1) b=($2) i
  [ "${#a[@]}" -eq 3 ] || return 1
  for i in 0 1 2; do
    [ $((a[i] - b[i])) -le 8 ] && [ $((b[i] - a[i])) -le 8 ] || return 1
  done
}

gs_wav "$WORK/tone.wav" 1500
"$KRVMOVIE" "$WORK/colours.mpg" --fps 30 --size 320x240 --sound "$WORK/tone.wav" \
  "#ff0000*15" "#00ff00*15" "#0000ff*15"
check "krvmovie wrote the movie" test -s "$WORK/colours.mpg"

# The background is on the screen (one click) before the movie starts.
story() {
  cat <<S
<BgSetColor 0,64,0>
<UpDate Normal>
<WinClear>
まえ<KW>
<Mov t,1>
<MoviePlay $1>
<Mov t,2>
<WinClear>
つづき<KW>
<Mov t,3>
<KW>
S
}
story colours.mpg > "$WORK/play.txt"
story COLOURS.MPG > "$WORK/case.txt"
story missing.mpg > "$WORK/missing.txt"
story ../colours.mpg > "$WORK/parent.txt"
story empty.mpg > "$WORK/empty.txt"
story cut.mpg > "$WORK/cut.txt"
story junk.mpg > "$WORK/junk.txt"
gs_game "$WORK/game" "$WORK/play.txt" "$WORK/case.txt" "$WORK/missing.txt" "$WORK/parent.txt" \
  "$WORK/empty.txt" "$WORK/cut.txt" "$WORK/junk.txt"
mkdir -p "$WORK/game/Movie"
cp "$WORK/colours.mpg" "$WORK/game/Movie/"
cp "$WORK/colours.mpg" "$WORK/game/colours.mpg"  # beside Movie/, where ".." would lead
: > "$WORK/game/Movie/empty.mpg"
head -c 2500 "$WORK/colours.mpg" > "$WORK/game/Movie/cut.mpg"
printf 'not a movie\n%.0s' $(seq 400) > "$WORK/game/Movie/junk.mpg"

# The movie starts with the frame after the click, about 100 ms into the run.
watch="wait 40
click 400 300
wait 1
wait-ms 250
shot red.png
vars during.txt
wait-ms 500
shot green.png
wait-ms 500
shot blue.png
wait-ms 700
vars after.txt
click 400 300
wait 10
vars end.txt"

gs_run "$WORK/game" ds play.txt "$watch" "$WORK/ds.wav"
for shot in red green blue; do
  gs_measure "ds.$shot.movie" "$WORK/ds/$shot.png" 0 0 320 240
  gs_measure "ds.$shot.around" "$WORK/ds/$shot.png" 400 100 200 100
done
gs_measure_all
check "ds: no message" lacks "$WORK/ds.out" "MSGBOX ERROR"
check "ds: red first" near "$(gs_rgb ds.red.movie)" "255 0 0"
check "ds: then green" near "$(gs_rgb ds.green.movie)" "0 255 0"
check "ds: then blue" near "$(gs_rgb ds.blue.movie)" "0 0 255"
check "ds: unscaled, the game's picture around it" test "$(gs_rgb ds.green.around)" = "0 64 0"
check "ds: the story waits" test "$(gs_value ds during.txt t)" = 1
check "ds: the story goes on" test "$(gs_value ds after.txt t)" = 2
check "ds: and on" test "$(gs_value ds end.txt t)" = 3

# The tone: loud and near 441 Hz while the movie plays, silent after it.
tone=$(python3 - "$WORK/ds.wav" <<'PY'
import math, struct, sys
data = open(sys.argv[1], "rb").read()
pos = 12
while pos < len(data):
    kind, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
    if kind == b"data":
        body = data[pos + 8:pos + 8 + size]
        break
    pos += 8 + size
left = struct.unpack("<%dh" % (len(body) // 2), body)[0::2]
onset = next((i for i, v in enumerate(left) if abs(v) > 1000), 0)
def window(start_ms, ms):
    first = onset + start_ms * 441 // 10
    seg = left[first:first + ms * 441 // 10]
    rms = math.sqrt(sum(v * v for v in seg) / max(len(seg), 1))
    crossings = sum(1 for a, b in zip(seg, seg[1:]) if (a < 0) != (b < 0))
    return int(rms), int(crossings * 500 / ms)
print(onset * 1000 // 44100, *window(100, 1200), *window(1700, 300))
PY
)
read -r onset rms hz after_rms _ <<< "$tone"
# The movie starts in the frame after the click that ends the first page (frame 42).
check "ds: the tone starts with the movie ($tone)" in_range "$onset" 1300 1500
check "ds: the tone in the mix" in_range "$rms" 5000 6500
check "ds: at its pitch" in_range "$hz" 430 452
check "ds: silence after the movie" test "$after_rms" -lt 50

# A refused quit question during the movie lets it go on.
gs_run "$WORK/game" ds_quit play.txt "wait 40
click 400 300
wait 1
wait-ms 200
key E
answer cancel
wait-ms 450
shot green.png
wait-ms 1500
vars after.txt"
gs_measure ds_quit "$WORK/ds_quit/green.png" 0 0 320 240
gs_measure_all
check "ds quit refused: asked" contains "$WORK/ds_quit.out" "ゲームを終了します、宜しいですか？"
check "ds quit refused: the movie goes on" near "$(gs_rgb ds_quit)" "0 255 0"
check "ds quit refused: and the story after it" test "$(gs_value ds_quit after.txt t)" = 2

# A name that differs only in case finds the file.
gs_run "$WORK/game" case case.txt "$watch"
gs_measure case.green "$WORK/case/green.png" 0 0 320 240
gs_measure_all
check "case: plays" near "$(gs_rgb case.green)" "0 255 0"

# A click does nothing to the DS-style player...
click_input="wait 40
click 400 300
wait 1
wait-ms 150
click 100 100
wait 3
shot clicked.png
vars clicked.txt
wait-ms 1600
vars after.txt"
gs_run "$WORK/game" ds_click play.txt "$click_input"
gs_measure ds_click "$WORK/ds_click/clicked.png" 0 0 320 240
gs_measure_all
check "ds click: still playing" near "$(gs_rgb ds_click)" "255 0 0"
check "ds click: the story still waits" test "$(gs_value ds_click clicked.txt t)" = 1
check "ds click: then the story goes on" test "$(gs_value ds_click after.txt t)" = 2

# ...unless "ムービーの読み飛ばし=ON" is in setting.ini.
mkdir -p "$WORK/skipgame"
cp -r "$WORK/game/." "$WORK/skipgame/"
mkdir -p "$WORK/skipgame/sys"
printf 'ムービーの読み飛ばし=ON\r\n' | iconv -f UTF-8 -t CP932 > "$WORK/skipgame/sys/setting.ini"
gs_run "$WORK/skipgame" ds_skip play.txt "$click_input"
check "ds skip setting: the click ends the movie" test "$(gs_value ds_skip clicked.txt t)" = 2

# The MCI-style player of DIB mode: the whole picture, and a click ends it.
mci_run() {
  local name=$1 start=$2 input=$3
  mkdir -p "$WORK/$name"
  rm -rf "$WORK/$name.game"
  cp -r "$WORK/game" "$WORK/$name.game"
  printf '%s\n' "$input" > "$WORK/$name.in"
  "$HEADLESS" --headless /USEDIB --dir "$WORK/$name.game" --start "$start" --input "$WORK/$name.in" \
    --dump "$WORK/$name" > "$WORK/$name.out" 2> "$WORK/$name.err" || echo "run $name failed" >&2
}
mci_run mci play.txt "wait 40
click 400 300
wait 1
wait-ms 250
shot red.png
vars during.txt
click 400 300
wait 3
vars clicked.txt
wait 10
vars end.txt"
gs_measure mci.red "$WORK/mci/red.png" 0 0 800 600
gs_measure mci.corner "$WORK/mci/red.png" 700 500 100 100
gs_measure_all
check "mci: scaled to the whole picture" near "$(gs_rgb mci.red)" "255 0 0"
check "mci: to its corner" near "$(gs_rgb mci.corner)" "255 0 0"
check "mci: the story waits" test "$(gs_value mci during.txt t)" = 1
check "mci: a click ends it" test "$(gs_value mci clicked.txt t)" = 2
check "mci: no message" lacks "$WORK/mci.out" "MSGBOX ERROR"

# Failures: each shows its message and the story goes on at once.
fail_input="wait 40
click 400 300
wait 5
vars v.txt"
not_found="ムービーファイルが見当たりません。"
init_failed="ムービー再生で初期化エラーが発生しました。"
while IFS='|' read -r name start caption text; do
  gs_run "$WORK/game" "$name" "$start" "$fail_input"
  check "$name: message" contains "$WORK/$name.out" "MSGBOX $caption	$text"
  check "$name: the story goes on" test "$(gs_value "$name" v.txt t)" = 2
done <<CASES
missing|missing.txt|ERROR|$not_found
parent|parent.txt|ERROR|$not_found
empty|empty.txt|ERROR.DxShow|$init_failed
junk|junk.txt|ERROR.DxShow|$init_failed
CASES
# A file cut short plays what it has and ends early.
gs_run "$WORK/game" cut cut.txt "wait 40
click 400 300
wait-ms 1000
vars v.txt"
check "cut: no message" lacks "$WORK/cut.out" "MSGBOX ERROR"
check "cut: ends early, the story goes on" test "$(gs_value cut v.txt t)" = 2
while IFS='|' read -r name start caption text; do
  mci_run "$name" "$start" "$fail_input"
  check "$name: message" contains "$WORK/$name.out" "MSGBOX $caption	$text"
  check "$name: the story goes on" test "$(gs_value "$name" v.txt t)" = 2
done <<CASES
mci_missing|missing.txt|ERROR.Mci|$not_found
mci_parent|parent.txt|ERROR.Mci|$not_found
mci_empty|empty.txt|ERROR.Mci.0x00|$init_failed
mci_junk|junk.txt|ERROR.Mci.0x00|$init_failed
CASES

finish
