#!/usr/bin/env bash
# The extras on the headless host: the start-up stops without one of their tables; in a small
# game of its own, a story that unlocks them, the title's extras button, and a recollection scene
# replayed in scene mode that comes back to the recollection at its end and after the question.
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/game_screen.bash"
stats() { python3 "$(dirname "$0")/lib/png_stats.py" "$@"; }
mean() { stats "$@" | sed -n 1p; }

# flat_bmp FILE W H R G B: a 24-bit picture in one colour.
flat_bmp() {
  python3 - "$@" <<'PY'
import struct, sys
path, w, h, r, g, b = sys.argv[1], *map(int, sys.argv[2:])
row = bytes([b, g, r]) * w + bytes((4 - w * 3 % 4) % 4)
with open(path, "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 54 + len(row) * h, 0, 0, 54))
    f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(row) * h, 0, 0, 0, 0))
    f.write(row * h)
PY
}

game="$WORK/game"
make_game "$game"

for table in extra_cg.csv extra_bgm.csv extra_mem.csv; do
  broken="$WORK/no_$table"
  cp -r "$game.src" "$broken.src" && rm "$broken.src/script/$table"
  mkdir -p "$broken" && cp "$game"/*.arc "$broken/"
  "$KRVARC" pack "$broken/Script.arc" --compress --to-cp932 "$broken.src/script" > /dev/null
  status=0
  "$HEADLESS" --headless --dir "$broken" > "$broken.out" 2> "$broken.err" || status=$?
  check "missing $table: its message" contains "$broken.out" "MSGBOX ERROR	${table}のサイズ取得が出来ませんでした。"
  check "missing $table: only its message" test "$(grep -c '^MSGBOX' "$broken.out")" -eq 1
  check "missing $table: a failure status" test "$status" -eq 1
  check "missing $table ends the start-up" lacks "$broken.out" "ゲームを終了します"
done

# ---- a small game whose story unlocks the first of two scenes ----
src="$WORK/small.files"
mkdir -p "$src"
printf 'name,initial,min,max\r\ng_yuu_clear,0,0,1\r\nG_mem_a,0,0,2\r\nG_mem_b,0,0,2\r\ng_scene_mode,0,0,2\r\ng_scene_no,0,0,100\r\nin_scene,0,0,100\r\n' > "$src/num.csv"
printf 'count=2\r\nmem0=s_a,G_mem_a\r\nmem1=s_b,G_mem_b\r\n' > "$src/extra_mem.csv"
printf '<Mov g_yuu_clear,1>\r\n<Mov G_mem_a,1>\r\n<Mov G_mem_b,2>\r\n<BgSetColor 200,40,40>\r\n<UpDate Normal>\r\nおわり。<KW>\r\n#\r\n' > "$src/main.txt"
printf '<Mov in_scene,g_scene_no>\r\n<SystemIcon ON>\r\n<BgSetColor 40,40,200>\r\n<UpDate Normal>\r\n回想。<KW>\r\n<WinClear>\r\nもう一度。<KW>\r\n#\r\n' > "$src/s_a.txt"
cp "$src/s_a.txt" "$src/s_b.txt"
flat_bmp "$src/title_05trial.bmp" 800 600 10 10 10
flat_bmp "$src/app.bmp" 800 600 20 30 40
flat_bmp "$src/scene1.bmp" 800 600 60 90 120
flat_bmp "$src/cg_scene_parts.bmp" 448 96 200 0 200
# The system buttons' strip of the game-screen tests: dark blue buttons.
gs_pictures
make_game "$WORK/small" "$src"/*.csv "$src"/*.txt "$src"/*.bmp "$GS_PICT/WIN_PARTS.BMP"
cat > "$WORK/small.in" <<'IN'
wait 3
click 400 300
wait 30
click 195 499
wait 70
click 400 300
wait 10
shot title.png
click 500 450
wait 30
shot menu.png
click 400 330
wait 30
shot page.png
vars page.txt
click 262 254
wait 30
shot locked.png
click 124 148
wait 30
shot scene.png
vars scene.txt
click 400 300
wait 5
click 400 300
wait 40
shot returned.png
vars returned.txt
click 124 148
wait 30
answer ok
key T
wait 40
shot asked.png
vars asked.txt
rclick 400 300
wait 30
shot menu_again.png
vars menu.txt
rclick 400 300
wait 30
shot title_again.png
quit
IN
mkdir -p "$WORK/small.out"
"$HEADLESS" --headless --dir "$WORK/small" --input "$WORK/small.in" --dump "$WORK/small.out" > "$WORK/small.txt"
out="$WORK/small.out"
value() { grep "^$2=" "$out/$1" | cut -d= -f2; }
check "small: no error box" lacks "$WORK/small.txt" "MSGBOX ERROR"
check "small: the extras menu" test "$(mean "$out/menu.png" 0 0 800 150)" = "mean 20 30 40"
check "small: the recollection page" test "$(mean "$out/page.png" 0 0 800 90)" = "mean 60 90 120"
check "small: the recollection is in scene mode 0" test "$(value page.txt g_scene_mode)/$(value page.txt g_scene_no)" = "1/0"
check "small: a scene whose variable is 2 stays locked" test "$(mean "$out/locked.png" 0 0 800 90)" = "mean 60 90 120"
check "small: the unlocked scene plays" test "$(mean "$out/scene.png" 0 0 800 380)" = "mean 40 40 200"
# The bar of system buttons without save (x 32) and load (x 156): the scene shows there.
check "small: no save button in a recollection" test "$(mean "$out/scene.png" 40 580 60 8)" = "mean 40 40 200"
check "small: no load button in a recollection" test "$(mean "$out/scene.png" 164 580 60 8)" = "mean 40 40 200"
check "small: the backlog button is there" test "$(mean "$out/scene.png" 541 580 60 8)" = "mean 0 0 128"
check "small: as scene 1 in scene mode" test "$(value scene.txt in_scene)/$(value scene.txt g_scene_mode)" = "1/1"
check "small: its end returns to the recollection" test "$(mean "$out/returned.png" 0 0 800 90)" = "mean 60 90 120"
check "small: still in scene mode there" test "$(value returned.txt g_scene_mode)/$(value returned.txt g_scene_no)" = "1/0"
check "small: the return question of a scene" contains "$WORK/small.txt" "回想モードに戻ります、宜しいですか？"
check "small: the question returns to the recollection" test "$(mean "$out/asked.png" 0 0 800 90)" = "mean 60 90 120"
check "small: back in the extras menu scene mode is off" test "$(value menu.txt g_scene_mode)/$(value menu.txt g_scene_no)" = "0/0"
check "small: the right button returns to the menu" test "$(mean "$out/menu_again.png" 0 0 800 150)" = "mean 20 30 40"
check "small: and from there to the title" test "$(mean "$out/title_again.png")" = "mean 10 10 10"

finish
