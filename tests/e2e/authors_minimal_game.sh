#!/usr/bin/env bash
# The minimal game of the README, made from the README itself: the lint passes it (loose and
# packed) and the demo game, it plays to the end of the branch chosen, and a start-up failure
# names the folder searched and the file missed.
source "$(dirname "$0")/lib/common.bash"
README="$(cd "$(dirname "$0")/../.." && pwd)/README.md"
# The demo game of this build, or the one named by KRV_GAME_DATA (a build without the demo).
demo="${KRV_GAME_DATA:-$KRV_BUILD_DIR/game/data}"
[ -e "$demo/Pict.arc" ] || { echo "the demo game's archives are not built: skipped"; exit 77; }
cd "$WORK"

mkdir -p mygame/script mygame/pict mygame/bgm mygame/se mygame/voice
# Every "`mygame/PATH` …:" line followed by a fenced block becomes that file, with CR LF line ends.
awk '
  /^`mygame\/[^`]+`( \([^)]*\))?:$/ { match($0, /`[^`]+`/); file = substr($0, RSTART + 1, RLENGTH - 2); next }
  /^```/ { if (inside) { inside = 0; close(file); file = "" } else if (file != "") inside = 1; next }
  inside { print $0 "\r" > file }
' "$README"
check "README: main.txt" test -s mygame/script/main.txt
check "README: num.csv" test -s mygame/script/num.csv
printf '\r\n' > mygame/script/highlight.csv
printf '\r\n' > mygame/script/name_plate.csv
python3 - mygame/pict/bg.bmp <<'PY'
import struct, sys
w, h = 800, 600
row = bytes([200, 150, 90]) * w
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(row) * h, 2835, 2835, 0, 0)
head = struct.pack('<2sIHHI', b'BM', 54 + len(row) * h, 0, 0, 54)
open(sys.argv[1], 'wb').write(head + info + row * h)
PY
"$KRVARC" extract "$demo/Pict.arc" -o mygame/pict WIN_PARTS.BMP NAMECHIP.BMP > /dev/null

# The README's commands, as written, with the game run on the headless host.
cat > in.txt <<'IN'
wait 60
click 400 300
wait 30
click 400 300
wait 30
click 100 452
wait 30
vars way.txt
click 400 300
wait 30
quit
IN
krvarc() { "$KRVARC" "$@"; }
mirasol() { "$HEADLESS" --headless --input in.txt --dump dump "$@"; }
commands=$(awk '/^Then check, pack and play:$/ { want = 1; next } want && /^```/ { if (inside) exit; inside = 1; next } inside' "$README")
check "README: the commands are there" test -n "$commands"
status=0
eval "$commands" > run.out 2> run.err || status=$?
check "the README's commands succeed" test "$status" -eq 0
status=0
"$KRVARC" lint mygame > lint.out || status=$?
check "the lint passes the minimal game" test "$status" -eq 0
check "the lint says nothing" test ! -s lint.out
check "--log: no mistake" test ! -s run.err
check "the packed game is there" test -s mygame/data/Script.arc
check "the left way was taken" contains dump/way.txt "道=1"

# The lint passes the demo game.
check "lint passes the demo (archives)" "$KRVARC" lint "$demo"

# A start-up failure: the box text, then the folder searched and the file missed.
mkdir -p broken
cp mygame/data/*.arc broken/
rm mygame/script/num.csv
"$KRVARC" pack broken/Script.arc --compress --to-cp932 mygame/script > /dev/null
printf 'quit\n' > quit.txt
status=0
"$HEADLESS" --headless --dir broken --input quit.txt > broken.out 2> broken.err || status=$?
check "no num.csv: a failure status" test "$status" -eq 1
check "no num.csv: the box text unchanged" contains broken.out "MSGBOX ERROR	変数データの読み込みに失敗しました"
check "no num.csv: the box text on standard error" contains broken.err "mirasol: 変数データの読み込みに失敗しました"
check "no num.csv: which file, in which archive" contains broken.err "mirasol: num.csv is missing in $WORK/broken/Script.arc"
rm broken/Pict.arc
"$HEADLESS" --headless --dir broken --input quit.txt > /dev/null 2> nopict.err || true
check "no Pict.arc: which file, in which folder" contains nopict.err "mirasol: Pict.arc is missing in the folder $WORK/broken/"
finish
