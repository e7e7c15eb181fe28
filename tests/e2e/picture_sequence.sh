#!/usr/bin/env bash
# A picture sequence (InstantChange) leaves its last picture as the background of both layer
# sets: it is what the screen shows after the sequence, and after a later UpDate Normal.
source "$(dirname "$0")/lib/common.bash"

pict="$WORK/pict"
mkdir -p "$pict"
python3 "$(dirname "$0")/lib/fx_pict.py" "$pict"
printf '<BgSet fx_a.bmp>\r\n<UpDate Normal>\r\n<KW>\r\n<UpDate InstantChange,seqcd,1>\r\n<KW>\r\n<UpDate Normal>\r\n<KW>\r\n#\r\n' \
  > "$WORK/main.txt"
printf 'seqcd_枚数=2\r\nseqcd_0=fx_c.bmp,300\r\nseqcd_1=fx_d.bmp,600\r\n' > "$WORK/InstantChange.csv"
make_game "$WORK/game" "$WORK/main.txt" "$WORK/InstantChange.csv" "$pict"/fx_[abcd].bmp

cat > "$WORK/in.txt" <<'IN'
wait 30
shot a.png
click 400 300
wait-ms 150
shot c.png
wait-ms 1000
shot after.png
click 400 300
wait 30
shot normal.png
quit
IN
"$HEADLESS" --headless --dir "$WORK/game" --start main.txt --input "$WORK/in.txt" --dump "$WORK/out" > "$WORK/out.txt"
mean() { python3 "$(dirname "$0")/lib/png_stats.py" "$WORK/out/$1" 100 100 200 200 | sed -n 1p; }
check "no error box" lacks "$WORK/out.txt" "MSGBOX ERROR"
check "first background" test "$(mean a.png)" = "mean 200 40 40"
check "the sequence's second picture" test "$(mean c.png)" = "mean 220 220 40"
check "the last picture stays after the sequence" test "$(mean after.png)" = "mean 40 200 200"
check "and after UpDate Normal" test "$(mean normal.png)" = "mean 40 200 200"
finish
