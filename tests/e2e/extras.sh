#!/usr/bin/env bash
# The extras on the headless host: the start-up stops without one of their tables.
source "$(dirname "$0")/lib/common.bash"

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

finish
