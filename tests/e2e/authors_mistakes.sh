#!/usr/bin/env bash
# A game full of mistakes: the running game names each one with file and line under --log, and
# the lint finds each of them without running it (in the archives and in the loose sources).
source "$(dirname "$0")/lib/common.bash"

src="$WORK/src"
mkdir -p "$src"
cat > "$src/main.txt" <<'TXT'
// 間違いだらけのゲーム
<BgSet nothere.bmp>
<UpDate Normal>
<BgSet broken.bmp>
<UpDate Normal>
<UpDate ImageCross,300,nomask.bmp>
<UpDate Pattern,300,nopat.bmp,10,80,80>
<UpDate Sparkle,300>
<Effect Wobble,2>
<SndPlay se01,nose.ogg>
<SndPlay voice01,novoice.ogg>
<Frobnicate 1,2>
<WinClear>
TXT
# One page of 200 characters: more than a message window holds.
printf '%.0sあ' $(seq 200) >> "$src/main.txt"
cat >> "$src/main.txt" <<'TXT'
<KW>
<SltAdd 0,見る>
<Jump nolabel>
<Mov nosuchvar,1>
【だれか】
<MoviePlay nomovie.mpg>
<Jump start,nofile.txt>
TXT
# 2001 variables: the last row does not fit the table.
{ printf 'name,initial,min,max\r\n'; for i in $(seq 2001); do printf 'v%d,0,0,1\r\n' "$i"; done; } > "$src/num.csv"
printf 'no,name,file\r\n1,star,nostar.bmp\r\n7\r\n' > "$src/iconlist.csv"
printf 'BMnot really a picture' > "$src/broken.bmp"
# A 1 x 1 32-bit picture whose alpha byte is 0.
python3 - "$src/zeroalpha.bmp" <<'PY'
import struct, sys
pixels = bytes([40, 80, 120, 0])
info = struct.pack('<IiiHHIIiiII', 40, 1, 1, 1, 32, 0, len(pixels), 2835, 2835, 0, 0)
head = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
open(sys.argv[1], 'wb').write(head + info + pixels)
PY
make_game "$WORK/game" "$src/main.txt" "$src/num.csv" "$src/iconlist.csv" "$src/broken.bmp" "$src/zeroalpha.bmp"

# The running game, with --log: one line per mistake on standard error.
printf 'wait 90\nclick 400 300\nwait 90\nclick 400 300\nwait 90\nquit\n' > "$WORK/in.txt"
"$HEADLESS" --headless --log --dir "$WORK/game" --input "$WORK/in.txt" > "$WORK/run.out" 2> "$WORK/run.err" || true
while IFS= read -r line; do
  check "--log: $line" contains "$WORK/run.err" "$line"
done <<'EXPECTED'
num.csv:2002: row dropped: the table holds at most 2000 variables
iconlist.csv:3: row dropped: it has no name field
main.txt:2: the picture nothere.bmp is not in Pict.arc
main.txt:4: the picture broken.bmp cannot be decoded
main.txt:6: the picture nomask.bmp is not in Pict.arc
main.txt:7: the picture nopat.bmp is not in Pict.arc
main.txt:8: unknown transition kind Sparkle
main.txt:9: unknown effect kind Wobble
main.txt:10: the sound nose.ogg is not in Se.arc
main.txt:11: the sound novoice.ogg is not in Voice.arc
main.txt:12: unknown command Frobnicate
main.txt:14: the page overflows its window
main.txt:15: choice 0 has no label
main.txt:16: the label nolabel is not found in main.txt
main.txt:19: the movie nomovie.mpg is not in Movie/
main.txt:20: the script file nofile.txt is missing
EXPECTED
# The message boxes stay as they are.
check "--log keeps the script's message box" contains "$WORK/run.out" "MSGBOX ERROR	スクリプトサイズが取得できませんでした"
# Without --log the diagnostics stay off standard error.
"$HEADLESS" --headless --dir "$WORK/game" --input "$WORK/in.txt" > /dev/null 2> "$WORK/quiet.err" || true
check "no --log: nothing on standard error" lacks "$WORK/quiet.err" "main.txt:"

# The lint over the five archives.
status=0
"$KRVARC" lint "$WORK/game" > "$WORK/lint.out" 2> "$WORK/lint.err" || status=$?
check "lint: a failure status" test "$status" -eq 1
while IFS= read -r line; do
  check "lint: $line" contains "$WORK/lint.out" "$line"
done <<'EXPECTED'
num.csv:2002: row dropped: the table holds at most 2000 variables
iconlist.csv:2: the picture nostar.bmp is not in Pict.arc
iconlist.csv:3: expected number,name,picture
main.txt:2: the picture nothere.bmp is not in Pict.arc
main.txt:6: the picture nomask.bmp is not in Pict.arc
main.txt:7: the picture nopat.bmp is not in Pict.arc
main.txt:8: unknown transition kind Sparkle
main.txt:9: unknown effect kind Wobble
main.txt:10: the sound nose.ogg is not in Se.arc
main.txt:11: the sound novoice.ogg is not in Voice.arc
main.txt:12: unknown command Frobnicate
main.txt:14: the page overflows its window
main.txt:15: choice 0 has no label
main.txt:16: the label nolabel is not found in main.txt
main.txt:17: the variable nosuchvar is not declared in num.csv
main.txt:18: the speaker だれか is not in name.csv
main.txt:18: the speaker だれか is not in name_plate.csv
main.txt:19: the movie nomovie.mpg is not in Movie/
main.txt:20: the jump goes to the missing script file nofile.txt
Pict.arc:broken.bmp: the picture cannot be decoded
Pict.arc:zeroalpha.bmp: a 32-bit picture whose alpha is 0 everywhere: it shows as nothing
Pict.arc: WIN_PARTS.BMP is missing: the message window is drawn without its frame and buttons
EXPECTED
check "lint: every line is file:line: message" test -z "$(grep -v '^[^:]*:[^:]*: ' "$WORK/lint.out")"

# The same sources as loose files (UTF-8), with a line that has no cp932 form and a tag cut off.
loose="$WORK/game.src"
printf '<BgSet nothere.bmp>\n犬😀猫<KW>\n<WinClear\n次の行<KW>\n<WinClear\n' > "$loose/script/extra.txt"
"$KRVARC" lint "$loose" > "$WORK/loose.out" || true
check "loose lint: a missing picture" contains "$WORK/loose.out" "main.txt:2: the picture nothere.bmp is not in pict/"
check "loose lint: no cp932 form" contains "$WORK/loose.out" "extra.txt:2: a character of this line has no cp932 form"
check "loose lint: a tag that runs into the next" contains "$WORK/loose.out" "extra.txt:3: a > is missing: the tag runs on into the next one"
check "loose lint: a tag never closed" contains "$WORK/loose.out" "extra.txt:5: a tag or label is not closed"

# A folder that is no game at all.
status=0
"$KRVARC" lint "$WORK/nothing-here" > /dev/null 2> "$WORK/none.err" || status=$?
check "lint of no game fails" test "$status" -eq 1
check "lint of no game says why" contains "$WORK/none.err" "neither Script.arc nor a script/ folder"
finish
