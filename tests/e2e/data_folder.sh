#!/usr/bin/env bash
# Where the game keeps sys/ and save/: beside the archives while the game folder can be written;
# under $XDG_DATA_HOME/mirasol/<game id>/ when it cannot (the saves already in the game folder are
# read from there the first time), read back by the next run; two game folders of the same name
# never share a data folder.
source "$(dirname "$0")/lib/common.bash"

printf '一頁目です。<KW>\r\n二頁目です。<KW>\r\n三頁目です。<KW>\r\n' > "$WORK/main.txt"
game="$WORK/games/demo"
mkdir -p "$WORK/games" "$WORK/elsewhere"
make_game "$game" "$WORK/main.txt"

# A read-only folder stops only an unprivileged user: as root the runs happen as nobody, who owns
# the game and folders for everything the game may write.
as_player=()
if [ "$(id -u)" -eq 0 ]; then
  as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  chmod 755 "$WORK"
fi
player_dir() {  # a folder the player may write
  mkdir -p "$1"
  [ "$(id -u)" -ne 0 ] || chown 65534:65534 "$1"
}
player_dir "$WORK/player"
for sub in run data config; do player_dir "$WORK/player/$sub"; done
chmod 700 "$WORK/player/run"
player_dir "$WORK/fonts/cache"
[ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$WORK/games"

run() {  # run NAME GAME INPUT-TEXT
  player_dir "$WORK/$1"
  printf '%s\n' "$3" > "$WORK/$1/in.txt"
  XDG_RUNTIME_DIR="$WORK/player/run" XDG_DATA_HOME="$WORK/player/data" XDG_CONFIG_HOME="$WORK/player/config" \
    "${as_player[@]}" "$HEADLESS" --headless --dir "$2" --start main.txt --input "$WORK/$1/in.txt" --dump "$WORK/$1" \
    > "$WORK/$1/out.txt" 2> "$WORK/$1/err.txt" || echo "run $1 failed" >&2
}
save_in_row() {  # the input that saves the second page into row N of the save screen
  printf 'wait 30\nclick 400 300\nwait 30\nkey S\ndlg-rows 1065 %s\ndlg-click 1067\nwait 5\nquit' "$1"
}

# ---- a writable game folder keeps its own files ----
run writable "$game" "$(save_in_row 0)"
check "the save lands in the game folder" test -s "$game/save/File1.sav"
check "system data beside the archives" test -s "$game/sys/system.dat"
check "read marks beside the archives" test -s "$game/sys/kidoku.dat"
check "no folder of the player's is made" test ! -e "$WORK/player/data/mirasol"

# ---- the same game, now read-only ----
chmod -R a-w "$game"
run readonly "$game" "$(save_in_row 1)"
own=$(ls -d "$WORK/player/data/mirasol"/demo-* 2>/dev/null | head -1)
check "a data folder named after the game" test -n "$own"
check "the new save is kept there" test -s "$own/save/File2.sav"
check "the game folder's save was read from there" cmp -s "$game/save/File1.sav" "$own/save/File1.sav"
check "system data kept there" test -s "$own/sys/system.dat"
check "read marks kept there" test -s "$own/sys/kidoku.dat"
check "setting file kept there" test -s "$own/sys/setting.ini"
check "the game folder is untouched" test ! -e "$game/save/File2.sav"
check "no complaint about an unwritable folder" lacks "$WORK/readonly/err.txt" "cannot be written"

# The player's folder is what counts from now on: a save deleted there stays deleted.

rm "$own/save/File1.sav"
run again "$game" "wait 30
key L
dlg-dump load.txt
dlg-rows 1065 1
dlg-click 1067
wait 10
quit"
row() { grep -P "^1065\trow\t$2\t" "$1" | cut -f8; }  # row FILE N: the slot's date
check "the next run lists the kept save" grep -qP '^20\d\d/' <<< "$(row "$WORK/again/load.txt" 1)"
check "and not the deleted one" test "$(row "$WORK/again/load.txt" 0)" = "0000 00/00 00:00"
check "and loads it" contains "$WORK/again/out.txt" "ロードしてもよろしいですか"
check "without a complaint" lacks "$WORK/again/out.txt" "データ"

# ---- a second game folder of the same name gets a folder of its own ----
cp -r "$game" "$WORK/elsewhere/demo"
chmod -R a-w "$WORK/elsewhere/demo"
run second "$WORK/elsewhere/demo" "$(save_in_row 3)"
check "two game folders, two data folders" test "$(ls -d "$WORK/player/data/mirasol"/demo-* | wc -l)" = 2
check "the first game's saves are not the second's" test ! -e "$own/save/File4.sav"

chmod -R u+w "$WORK/games" "$WORK/elsewhere"
finish
