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
finish
