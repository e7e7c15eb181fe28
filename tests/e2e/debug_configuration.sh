#!/usr/bin/env bash
# The debug configuration (a build with KRV_DEBUG_CONFIG): debug.ini, loose scripts and tables,
# the log, the diagnostics without --log, per-command stops, the display-format box. Other builds
# skip it.
source "$(dirname "$0")/lib/common.bash"
"$HEADLESS" --version | grep -q 'debug configuration' || { echo "not the debug configuration: skipped"; exit 77; }

game="$WORK/game"
make_game "$game"
printf 'quit\n' > "$WORK/quit.txt"

# First run: debug.ini is written with the defaults, and the archives are used.
"$HEADLESS" --headless --dir "$game" --input "$WORK/quit.txt" > /dev/null 2>&1
check "debug.ini written" test -f "$game/debugdata/debug.ini"
check "debug.ini holds the defaults" test "$(iconv -f CP932 -t UTF-8 "$game/debugdata/debug.ini")" = \
  "$(printf 'スクリプト読込み：アーカイブ\r\n%s開発環境/\r\nデバッグウィンドウ：表示\r\n命令単位KW：オフ\r' "$game/")"
check "the log is written" test -s "$game/errorlog.txt"

# 40049: the pixel format of the back buffer in a message box.
printf 'menu 40049\nquit\n' > "$WORK/format.txt"
"$HEADLESS" --headless --dir "$game" --input "$WORK/format.txt" --pixel-format 565 > "$WORK/format.out" 2>&1
check "display format box" contains "$WORK/format.out" "MSGBOX サーフェイスのフォーマット	565"

# Loose files under basePath: script/ for scripts, csv/ for tables; per-command stops on.
dev="$WORK/dev"
mkdir -p "$dev/script" "$dev/csv"
cp "$game.src/script/"*.csv "$dev/csv/"
printf 'name,initial,min,max\r\nstep,0,0,100\r\n' > "$dev/csv/num.csv"
printf '<Mov step,1>\r\n<Mov step,2>\r\n<Mov step,3>\r\n<Frobnicate>\r\nloose<KW>\r\n#\r\n' > "$dev/script/main.txt"
printf 'スクリプト読込み：ファイル\r\n%s/\r\nデバッグウィンドウ：非表示\r\n命令単位KW：オン\r\n' "$dev" |
  iconv -f UTF-8 -t CP932 > "$game/debugdata/debug.ini"
printf "wait 5\nvars one.txt\nclick 400 300\nwait 5\nvars two.txt\nclick 400 300\nwait 5\nclick 400 300\nwait 5\nclick 400 300\nwait 5\nquit\n" > "$WORK/loose.txt"
"$HEADLESS" --headless --dir "$game" --input "$WORK/loose.txt" --dump "$WORK/dump" > "$WORK/loose.out" 2> "$WORK/loose.err"
check "loose script: stops after its first command" test "$(cat "$WORK/dump/one.txt")" = "step=1"
check "loose script: a click runs the next one" test "$(cat "$WORK/dump/two.txt")" = "step=2"
check "diagnostics without --log" contains "$WORK/loose.err" "main.txt:4: unknown command Frobnicate"
check "no read flags for loose scripts" lacks "$WORK/loose.out" "既読が初期化されていません"

# The debug window: the variable list sets a variable (clamped to its range), and the script
# then takes the other branch; the script page shows where the story stands.
vars_game="$WORK/vars"
cat > "$WORK/main.txt" <<'TXT'
first<KW>
<If yes,v=5>
<Mov r,1>
<Jump end>
[yes]
<Mov r,2>
[end]
after<KW>
#
TXT
printf 'name,initial,min,max\r\nv,0,0,5\r\nr,0,0,9\r\n' > "$WORK/num.csv"
make_game "$vars_game" "$WORK/main.txt" "$WORK/num.csv"
cat > "$WORK/window.txt" <<'IN'
wait 30
menu 40019
dlg-dump script.txt
dlg-tab 1
dlg-rows 1001 0
dlg-text 1002 99
dlg-click 1003
dlg-dump variables.txt
click 400 300
wait 30
vars after.txt
quit
IN
"$HEADLESS" --headless --dir "$vars_game" --input "$WORK/window.txt" --dump "$WORK/wdump" > "$WORK/window.out" 2>&1
check "debug window: its caption" contains "$WORK/wdump/script.txt" "ﾃﾞﾊﾞｯｸﾞｳｨﾝﾄﾞｳ"
check "debug window: the statement the story stands at" contains "$WORK/wdump/script.txt" "現在 1行 (1): <KW>"
check "debug window: the script list marks main.txt" grep -qP '^1020\trow\t0\t0\t1\t.*\tmain.txt$' "$WORK/wdump/script.txt"
check "debug window: the notes" contains "$WORK/wdump/variables.txt" "*変数の先頭が「g_」のものはシステム共通変数として扱う、"
check "debug window: the value, clamped" grep -qP '^1001\trow\t0\t0\t1\t#[0-9A-F]{6}\tv\t5\t0\t0\t5$' "$WORK/wdump/variables.txt"
check "debug window: the script takes the other branch" test "$(cat "$WORK/wdump/after.txt")" = "$(printf 'v=5\nr=2')"
# The debug window's lists are plain: no row can be ticked, and one row is chosen at a time.
for attempt in "dlg-tick 1001 0 on" "dlg-rows 1001 0 1"; do
  printf 'wait 30\nmenu 40019\ndlg-tab 1\n%s\nquit\n' "$attempt" > "$WORK/plain.txt"
  status=0
  "$HEADLESS" --headless --dir "$vars_game" --input "$WORK/plain.txt" > /dev/null 2> "$WORK/plain.err" || status=$?
  check "debug window: $attempt is refused" contains "$WORK/plain.err" "the dialog cannot do this now"
done

# The debug window beside the game: debug.ini says shown, so it opens at start-up on its variable
# page; the game goes on taking clicks while it is open and the window follows the variables;
# closing it is kept in debug.ini (not opened at the next start), and the menu opens it again.
beside_game="$WORK/beside"
printf '<Mov r,1>\r\nfirst<KW>\r\n<Mov r,7>\r\nsecond<KW>\r\n#\r\n' > "$WORK/main.txt"
printf 'name,initial,min,max\r\nr,0,0,9\r\n' > "$WORK/num.csv"
make_game "$beside_game" "$WORK/main.txt" "$WORK/num.csv"
window_line() { iconv -f CP932 -t UTF-8 "$beside_game/debugdata/debug.ini" | sed -n 3p | tr -d '\r'; }
variable_r() { grep -P '^1001\trow\t\d+\t' "$1" | cut -f7,8 | grep '^r' | cut -f2; }
cat > "$WORK/beside-in.txt" <<'IN'
wait 30
dlg-dump opened.txt
click 400 300
wait 30
vars after.txt
dlg-dump followed.txt
dlg-click 2
wait 5
quit
IN
"$HEADLESS" --headless --dir "$beside_game" --input "$WORK/beside-in.txt" --dump "$WORK/bdump" > "$WORK/beside.out" 2> "$WORK/beside.err"
check "beside: open at start-up" grep -qP '^0\tdialog\t1\t1\tﾃﾞﾊﾞｯｸﾞｳｨﾝﾄﾞｳ$' "$WORK/bdump/opened.txt"
check "beside: on the variable page" grep -qP '^1000\ttabs\t1\t1\t1$' "$WORK/bdump/opened.txt"
check "beside: the value at start-up" test "$(variable_r "$WORK/bdump/opened.txt")" = 1
check "beside: the game took the click" test "$(cat "$WORK/bdump/after.txt")" = "r=7"
check "beside: the window follows the variable" test "$(variable_r "$WORK/bdump/followed.txt")" = 7
check "beside: every command carried out" lacks "$WORK/beside.err" "input line"
check "beside: closing it is kept" test "$(window_line)" = "デバッグウィンドウ：非表示"
printf 'wait 30\ndlg-dump closed.txt\nquit\n' > "$WORK/closed-in.txt"
"$HEADLESS" --headless --dir "$beside_game" --input "$WORK/closed-in.txt" --dump "$WORK/bdump" > /dev/null 2> "$WORK/closed.err" || true
check "beside: not opened at the next start" contains "$WORK/closed.err" "no dialog opened"
printf 'wait 30\nmenu 40019\ndlg-dump menu.txt\nclick 400 300\nwait 30\nvars menu-vars.txt\nquit\n' > "$WORK/menu-in.txt"
"$HEADLESS" --headless --dir "$beside_game" --input "$WORK/menu-in.txt" --dump "$WORK/bdump" > /dev/null 2> "$WORK/menu.err"
check "beside: the menu opens it on the script page" grep -qP '^1000\ttabs\t1\t1\t2$' "$WORK/bdump/menu.txt"
check "beside: the game goes on with it open" test "$(cat "$WORK/bdump/menu-vars.txt")" = "r=7"
check "beside: opening it is kept" test "$(window_line)" = "デバッグウィンドウ：表示"

# The task viewer (40021): the tasks in running order, the layers of both sets with the selected
# one's information, its picture and the rendered screen in the surface view, and the state texts.
viewer_game="$WORK/viewer"
python3 - "$WORK/bg.bmp" "$WORK/chr.bmp" <<'PY'
import struct, sys
def bmp(path, w, h, bgr):
    row = bytes(bgr) * w + b'\0' * ((4 - w * 3 % 4) % 4)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(row) * h, 2835, 2835, 0, 0)
    head = struct.pack('<2sIHHI', b'BM', 54 + len(row) * h, 0, 0, 54)
    open(path, 'wb').write(head + info + row * h)
bmp(sys.argv[1], 1000, 600, [40, 80, 120])
bmp(sys.argv[2], 64, 128, [16, 32, 200])
PY
printf '<BgSet bg.bmp>\r\n<ChrSet 0,chr.bmp>\r\n<ChrSetXY 0,200,40>\r\n<UpDate Normal>\r\n<ChrSet 1,chr.bmp>\r\nfirst<KW>\r\n#\r\n' > "$WORK/viewer.txt"
cp "$WORK/viewer.txt" "$WORK/main.txt"
make_game "$viewer_game" "$WORK/main.txt" "$WORK/bg.bmp" "$WORK/chr.bmp"
cat > "$WORK/viewer-in.txt" <<'IN'
wait 30
menu 40021
dlg-dump tasks.txt
dlg-rows 1101 1
dlg-dump layer.txt
dlg-click 1131
dlg-dump surface.txt
dlg-click 2
dlg-rows 1101 0
dlg-click 1131
dlg-dump background.txt
dlg-click 2
dlg-click 1132
dlg-dump render.txt
dlg-click 2
dlg-click 1134
dlg-click 1135
dlg-click 1130
dlg-dump redrawn.txt
dlg-click 2
quit
IN
"$HEADLESS" --headless --dir "$viewer_game" --input "$WORK/viewer-in.txt" --dump "$WORK/vdump" > "$WORK/viewer.out" 2> "$WORK/viewer.err"
check "task viewer: its caption" grep -qP '^0\tdialog\t1\t1\tﾀｽｸﾋﾞｭｱ$' "$WORK/vdump/tasks.txt"
check "task viewer: the list starts at the head task" grep -qP '^1100\trow\t0\t0\t0\t#FFFFFF\tHeadTask\t0x00000000\t実行中' "$WORK/vdump/tasks.txt"
check "task viewer: the game screen and its priority" grep -qP '^1100\trow\t\d+\t0\t0\t#FFFFFF\tCGameMain::EventProc\t0x80000000\t実行中' "$WORK/vdump/tasks.txt"
check "task viewer: the flip comes last but the tail" \
  test "$(grep -P '^1100\trow' "$WORK/vdump/tasks.txt" | tail -2 | cut -f7 | tr '\n' ' ')" = "CDraw::Flip TailTask "
check "task viewer: the shown set's layers" grep -qP '^1101\trow\t1\t0\t1\t#FFFFFF\t表示\tキャラ0\tchr.bmp\t' "$WORK/vdump/layer.txt"
check "task viewer: a layer only in the pending set" grep -qP '^1101\trow\t\d+\t0\t0\t#[0-9A-F]{6}\t準備\tキャラ1\tchr.bmp\t' "$WORK/vdump/layer.txt"
check "task viewer: layer information" test "$(grep -P '^11(11|13|15|17|19)\t' "$WORK/vdump/layer.txt" | cut -f1,5 | tr '\t\n' '=;')" = \
  "1111=する;1113=なし;1115=100;1117=200, 40;1119=2;"
check "task viewer: the slot is named" grep -qP '^1121\tlabel\t1\t1\tスロット\d+ chr.bmp 64x128$' "$WORK/vdump/layer.txt"
chr_hash=$(python3 -c '
h = 2166136261
for b in bytes([16, 32, 200]) * (64 * 128):
    h = ((h ^ b) * 16777619) & 0xFFFFFFFF
print("%08x" % h)')
check "surface view: its caption" grep -qP '^0\tdialog\t1\t1\tサーフェイス - 表示 キャラ0 chr.bmp$' "$WORK/vdump/surface.txt"
check "surface view: the layer's own pixels" grep -qP "^1200\tpicture\t1\t1\t64x128:$chr_hash\$" "$WORK/vdump/surface.txt"
check "surface view: size and format" grep -qP '^1201\tlabel\t1\t1\t.*64x128  形式 \d+' "$WORK/vdump/surface.txt"
check "surface view: a wide picture reduced" grep -qP '^1200\tpicture\t1\t1\t500x300:' "$WORK/vdump/background.txt"
check "surface view: the reduction said" contains "$WORK/vdump/background.txt" "1000x600"
check "surface view: the reduction factor" contains "$WORK/vdump/background.txt" "(1/2 に縮小)"
check "surface view: the rendered screen" grep -qP '^1200\tpicture\t1\t1\t800x600:' "$WORK/vdump/render.txt"
sed -n '/^MSGBOX タスク状態/,/^ANSWER/p' "$WORK/viewer.out" | tr -d '\r' > "$WORK/taskstate.txt"
check "task viewer: the task state, in running order" test "$(sed -n '1p;/CGameMain/p;$p' "$WORK/taskstate.txt" | tr '\n' ';')" = \
  "MSGBOX タスク状態	0x00000000 HeadTask 実行中;0x80000000 CGameMain::EventProc 実行中;ANSWER ok;"
sed -n '/^MSGBOX レンダー状態/,/^ANSWER/p' "$WORK/viewer.out" | tr -d '\r' > "$WORK/renderstate.txt"
check "task viewer: the render state" grep -qP '^MSGBOX レンダー状態\tバックバッファ 800x600 形式 \d+$' "$WORK/renderstate.txt"
check "task viewer: the render state's layers" test "$(grep -P '^(表示|準備): ' "$WORK/renderstate.txt" | cut -d/ -f1 | tr '\n' ';')" = "表示: レイヤー 2 ;準備: レイヤー 3 ;"
check "task viewer: every command carried out" lacks "$WORK/viewer.err" "input line"
check "task viewer: the layers redrawn keep the list" grep -qP '^1101\trow\t0\t0\t1\t#FFFFFF\t表示\t背景\tbg.bmp\t' "$WORK/vdump/redrawn.txt"
finish
