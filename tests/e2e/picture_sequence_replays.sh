#!/usr/bin/env bash
# A picture sequence draws the same frames every time it is shown: the first time; after the
# story has come back from the title and the sequence was cut short by a click the time before;
# and after a saved game from before it has been loaded.
source "$(dirname "$0")/lib/common.bash"

pict="$WORK/pict"
mkdir -p "$pict"
python3 "$(dirname "$0")/lib/fx_pict.py" "$pict"
# A title picture (black), so that the end of the story goes back to a title.
python3 - "$pict/title_05trial.bmp" <<'PY'
import struct, sys
pixels = bytes(800 * 600 * 3)
info = struct.pack('<IiiHHIIiiII', 40, 800, -600, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
head = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
open(sys.argv[1], 'wb').write(head + info + pixels)
PY
printf '<BgSet fx_a.bmp>\r\n<UpDate Normal>\r\n前。<KW>\r\n<UpDate InstantChange,seq,1>\r\n後。<KW>\r\n#\r\n' \
  > "$WORK/main.txt"
printf 'seq_枚数=4\r\nseq_0=fx_scene.bmp,300\r\nseq_1=fx_b.bmp,600\r\nseq_2=fx_c.bmp,900\r\nseq_3=fx_d.bmp,1200\r\n' \
  > "$WORK/InstantChange.csv"
make_game "$WORK/game" "$WORK/main.txt" "$WORK/InstantChange.csv" "$pict"/fx_[abcd].bmp "$pict/fx_scene.bmp" \
  "$pict/title_05trial.bmp"

# sequence PREFIX: from the first click wait into the sequence, a shot in every picture of it
# and one after it.
sequence() {
  printf 'click 400 300\nwait 2\nshot %s_0.png\n' "$1"
  local i
  for i in 1 2 3; do printf 'wait 9\nshot %s_%s.png\n' "$1" "$i"; done
  printf 'wait 12\nshot %s_end.png\n' "$1"
}
new_game() { printf 'move 195 499\nclick 195 499\nwait 90\n'; }
{
  printf 'wait 3\nclick 400 300\nwait 30\n'
  new_game
  printf 'key S\ndlg-rows 1065 0\ndlg-click 1067\nwait 5\n'
  sequence first
  # The end of the story: back to the title, and the story once more, cut short by a click.
  printf 'click 400 300\nwait 30\n'
  new_game
  printf 'click 400 300\nwait 11\nshot cut_1.png\nclick 400 300\nwait 3\nshot cut_end.png\nwait 30\n'
  printf 'click 400 300\nwait 30\n'
  new_game
  sequence again
  # The saved game from before the sequence.
  printf 'key L\ndlg-rows 1065 0\ndlg-click 1067\nwait 5\n'
  sequence loaded
  printf 'quit\n'
} > "$WORK/in.txt"
"$HEADLESS" --headless --dir "$WORK/game" --input "$WORK/in.txt" --dump "$WORK/out" > "$WORK/out.txt"
mean() { python3 "$(dirname "$0")/lib/png_stats.py" "$WORK/out/$1" 100 100 200 200 | sed -n 1p; }
check "no error box" lacks "$WORK/out.txt" "MSGBOX ERROR"
check "the first picture" test "$(mean first_0.png)" != "mean 200 40 40"
check "the second picture" test "$(mean first_1.png)" = "mean 40 40 200"
check "the third picture" test "$(mean first_2.png)" = "mean 220 220 40"
check "the last picture" test "$(mean first_3.png)" = "mean 40 200 200"
check "the last picture stays" test "$(mean first_end.png)" = "mean 40 200 200"
check "a click during the sequence ends it on its last picture" test "$(mean cut_end.png)" = "mean 40 200 200"
check "the cut sequence had reached its second picture" cmp -s "$WORK/out/first_1.png" "$WORK/out/cut_1.png"
for run in again loaded; do
  for shot in 0 1 2 3 end; do
    check "$run: frame $shot as the first time" cmp -s "$WORK/out/first_$shot.png" "$WORK/out/${run}_$shot.png"
  done
done
finish
