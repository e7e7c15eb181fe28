#!/usr/bin/env bash
# The save manager through the headless host's scripted view: pages for no files and for ten
# files with File10.sav, protection against overwriting and deleting, the two questions of an
# overwrite, sorting by hue and reversing it, delete, colour, comment, and loading with no row
# selected.
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/game_screen.bash"

cat > "$WORK/main.txt" <<'S'
<BgSetColor 0,64,128>
<UpDate Normal>
<SystemIcon ON>
<SceneSet 一つ目>
<WinClear>
一ページ目。<KW>
<SceneSet 二つ目>
<WinClear>
二ページ目。<KW>
S
game="$WORK/game"
gs_game "$game" "$WORK/main.txt"
run() {  # run NAME INPUT-TEXT
  mkdir -p "$WORK/$1"
  printf '%s\n' "$2" > "$WORK/$1.in"
  "$HEADLESS" --headless --dir "$game" --start main.txt --input "$WORK/$1.in" --dump "$WORK/$1" \
    > "$WORK/$1.out" 2> "$WORK/$1.err" || echo "run $1 failed" >&2
}
row() { grep -P "^1065\trow\t$2\t" "$WORK/$1" | cut -f4-; }  # row FILE N: checked, selected, colour, cells
rows() { grep -cP "^1065\trow\t" "$WORK/$1"; }
control() { grep -P "^$2\t" "$WORK/$1" | cut -f3-; }  # control FILE ID: enabled, visible, value
differs() { ! cmp -s "$1" "$2"; }
boxes() { grep -c "^MSGBOX $2" "$WORK/$1.out"; }

# ---- no files: one page; a save; ten files with File10.sav: two pages ----
run first "wait 30
key S
dlg-dump empty.txt
dlg-rows 1065 0
dlg-dump selected.txt
dlg-click 1067
wait 5
key L
dlg-click 1067
dlg-key Escape
menu 40103
dlg-dump menu_load.txt
dlg-key Escape
menu 40102
dlg-dump menu_save.txt
dlg-click 1071
click 190 584
dlg-dump button_load.txt
dlg-key Escape"
check "menu: ロード opens the load dialog" contains "$WORK/first/menu_load.txt" "0	dialog	1	1	ロードするファイルを選択して下さい"
check "menu: セーブ opens the save dialog" contains "$WORK/first/menu_save.txt" "0	dialog	1	1	セーブするファイルを選択して下さい"
check "system button: ロード opens the load dialog" contains "$WORK/first/button_load.txt" "0	dialog	1	1	ロードするファイルを選択して下さい"
check "empty: ten rows" test "$(rows first/empty.txt)" = 10
check "empty: row 1 is NO DATA" test "$(row first/empty.txt 0)" = "0	0	#FFFFFF	1	0000 00/00 00:00	NO DATA"
check "empty: save mode caption" contains "$WORK/first/empty.txt" "0	dialog	1	1	セーブするファイルを選択して下さい"
check "empty: buttons" test "$(control first/empty.txt 1067)" = "1	1	セーブ"
check "empty: apply shown in save mode" test "$(control first/empty.txt 1068)" = "1	1	適用"
check "empty: comment read-only without a saved slot" test "$(control first/selected.txt 1060)" = "0	1	コメントを設定"
check "load with no row selected" contains "$WORK/first.out" "MSGBOX 警告！	データが選択されていません"
check "saved into slot 1" test -s "$game/save/File1.sav"
for n in 2 3 4 5 6 7 8 9 10; do cp "$game/save/File1.sav" "$game/save/File$n.sav"; done
touch "$game/save/notes.txt" "$game/save/File01.sav"

run pages "wait 30
key L
dlg-dump ten.txt
dlg-rows 1065 0
dlg-dump pick.txt
dlg-key Escape"
check "ten files: twenty rows" test "$(rows pages/ten.txt)" = 20
check "ten files: row 10 is File10" test "$(row pages/ten.txt 9 | cut -f4,6)" = "10	一つ目"
check "ten files: row 11 empty" test "$(row pages/ten.txt 10 | cut -f4,6)" = "11	NO DATA"
check "load mode: caption and buttons" contains "$WORK/pages/ten.txt" "0	dialog	1	1	ロードするファイルを選択して下さい"
check "load mode: apply hidden" test "$(control pages/ten.txt 1068 | cut -f2)" = 0
check "load mode: 1067 reads ロード" test "$(control pages/ten.txt 1067 | cut -f3)" = "ロード"
check "selected slot: its text as comment" test "$(control pages/pick.txt 1059 | cut -f3)" = "一ページ目。"
check "selected slot: a thumbnail" test "$(control pages/pick.txt 1058 | cut -f3 | cut -d: -f1)" = "128x96"
check "saved row colour" test "$(row pages/ten.txt 0 | cut -f3)" = "#DCDCB4"

# ---- protection, the overwrite questions, delete ----
run protect "wait 30
click 400 300
wait 30
key S
dlg-tick 1065 0 on
dlg-dump ticked.txt
dlg-rows 1065 0
dlg-dump protected.txt
dlg-key Return
dlg-click 1069
dlg-tick 1065 0 off
dlg-rows 1065 0
dlg-click 1068
dlg-rows 1065 1
dlg-click 1068
answer ok
answer cancel
dlg-rows 1065 9
dlg-click 1069
dlg-dump deleted.txt
dlg-key Escape"
check "protect: the tick is kept" test "$(row protect/ticked.txt 0 | cut -f1)" = 1
check "protect: saving disabled" test "$(control protect/protected.txt 1067 | cut -f1)$(control protect/protected.txt 1068 | cut -f1)" = 00
check "protect: no overwrite" contains "$WORK/protect.out" "MSGBOX 警告！	重要度保護がかかっていますので上書きが出来ません。重要度チェックをはずしてから再度上書きしてください。"
check "protect: no delete" contains "$WORK/protect.out" "MSGBOX 警告！	重要度保護がかかっていますので削除が出来ません。"
check "overwrite: asked twice per save" test "$(boxes protect "保存	上書きしてよろしいですか。")" = 2
check "overwrite: save questions" test "$(boxes protect "セーブ	セーブしてもよろしいですか")" = 3
check "overwrite: unticked slot 1 saved again" test "$(row protect/deleted.txt 0 | cut -f6)" = "二つ目"
check "overwrite: saved without protection" test "$(od -An -tu1 -j344 -N1 "$game/save/File1.sav" | tr -d ' ')" = 0
check "overwrite: cancelled slot 2 unchanged" cmp -s "$game/save/File2.sav" "$game/save/File3.sav"
check "delete: asked" contains "$WORK/protect.out" "MSGBOX 削除	本当に削除してよろしいですか。"
check "delete: File10.sav gone" test ! -e "$game/save/File10.sav"
check "delete: row cleared" test "$(row protect/deleted.txt 9)" = "0	1	#FFFFFF	10	0000/00/00/00:00	NO DATA"
check "delete: other files stay" test -e "$game/save/notes.txt" -a -e "$game/save/File01.sav"

# ---- colour, sorting by hue and reversing, comment ----
run colour "wait 30
key L
dlg-rows 1065 0
dlg-colour 255 0 0
dlg-click 1070
dlg-rows 1065 1
dlg-colour 0 0 255
dlg-click 1070
dlg-rows 1065 2
dlg-colour 0 255 0
dlg-click 1070
dlg-rows 1065 3
dlg-colour cancel
dlg-click 1070
dlg-click 1063
dlg-dump hue.txt
dlg-click 1063
dlg-dump reversed.txt
dlg-rows 1065 0
dlg-text 1059 メモ書き
dlg-dump typed.txt
dlg-click 1060
dlg-key Escape
key L
dlg-dump reopened.txt
dlg-rows 1065 0
dlg-dump comment.txt
dlg-key Escape"
check "colour: chooser answers" test "$(grep -c '^COLOUR' "$WORK/colour.out")" = 4
check "colour: red row" test "$(row colour/hue.txt 0 | cut -f3,4)" = "#FF0000	1"
# Nine files now: one page. Ascending hue: red 0 and the white row of hue 0 in number order, the
# saved colour 0xB4DCDC (hue 60), green 120, blue 240; reversed the other way round.
check "hue: order" test "$(for r in 0 1 2 8 9; do row colour/hue.txt $r | cut -f4; done | tr '\n' ,)" = "1,10,4,3,2,"
check "hue: reversed" test "$(for r in 0 1 2 8 9; do row colour/reversed.txt $r | cut -f4; done | tr '\n' ,)" = "2,3,4,1,10,"
check "hue: radio set" test "$(control colour/hue.txt 1063 | cut -f3)" = 1
check "comment: set enabled after typing" test "$(control colour/typed.txt 1060 | cut -f1)" = 1
check "sort kept when reopened" test "$(row colour/reopened.txt 0 | cut -f4)" = 2
check "colour kept in the file" test "$(row colour/reopened.txt 0 | cut -f3)" = "#0000FF"
check "comment kept in the file" test "$(control colour/comment.txt 1059 | cut -f3)" = "メモ書き"
check "no script failure" lacks "$WORK/colour.err" "dialog cannot"

# ---- one session through the Qt host's real widgets (offscreen) ----
if [ -x "$WINDOWED" ]; then
  rm -rf "$game/save"
  mkdir -p "$WORK/qt"
  cat > "$WORK/qt.in" <<'I'
wait 30
key S
dlg-dump empty.txt
dlg-rows 1065 2
dlg-click 1068
dlg-tick 1065 0 on
dlg-rows 1065 2
dlg-dump saved.txt
dlg-text 1059 Qtのメモ
dlg-dump typed.txt
dlg-click 1060
dlg-colour 0 255 0
dlg-click 1070
dlg-click 1064
dlg-click 1064
dlg-dump sorted.txt
dlg-key Escape
wait 5
click 400 300
wait 30
shot changed.png
key L
dlg-rows 1065 0
dlg-dump loadlist.txt
dlg-activate 1065 0
wait 3
shot loaded.png
vars loaded.txt
I
  QT_QPA_PLATFORM=offscreen "$WINDOWED" --dir "$game" --start main.txt --input "$WORK/qt.in" --dump "$WORK/qt" \
    > "$WORK/qt.out" 2> "$WORK/qt.err" || echo "the Qt run failed" >&2
  check "qt: ten empty rows" test "$(rows qt/empty.txt)" = 10
  check "qt: saved into slot 3" test "$(row qt/saved.txt 2 | cut -f2,3,4,6)" = "1	#DCDCB4	3	一つ目"
  check "qt: empty row cannot be protected" test "$(row qt/saved.txt 0 | cut -f1)" = 0
  check "qt: the thumbnail shown" test "$(control qt/saved.txt 1058 | cut -f3 | cut -d: -f1)" = "128x96"
  check "qt: typed comment enables its button" test "$(control qt/typed.txt 1060 | cut -f1)" = 1
  check "qt: sorted by date, reversed: the saved row still first" test "$(row qt/sorted.txt 0 | cut -f3,4)" = "#00FF00	3"
  check "qt: file written" test "$(stat -c %s "$game/save/File3.sav")" = 122548
  check "qt: the comment in the file" grep -qa "Qt" "$game/save/File3.sav"
  check "qt: loaded by double click" test "$(grep -c 'MSGBOX ロード' "$WORK/qt.out")" = 1
  check "qt: the saved page again" differs "$WORK/qt/changed.png" "$WORK/qt/loaded.png"
  check "qt: no dialog failure" lacks "$WORK/qt.err" "dialog cannot"
fi

finish
