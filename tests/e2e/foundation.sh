#!/usr/bin/env bash
# The application skeleton on the headless host: the quit question, start-up failures, the
# single-instance rule, and the same input script through the real Qt host.
source "$(dirname "$0")/lib/common.bash"

game="$WORK/game"
make_game "$game"

# run_status OUT ERR ARGS...: runs the headless game; its exit status goes to $status.
run_status() {
  local out=$1 err=$2
  shift 2
  status=0
  "$HEADLESS" "$@" > "$out" 2> "$err" || status=$?
}

# Quit question: Cancel keeps running, OK ends; both questions are printed.
cat > "$WORK/quit.txt" <<'IN'
menu 40047
answer cancel
wait 3
quit
answer ok
IN
"$HEADLESS" --headless --dir "$game" --input "$WORK/quit.txt" > "$WORK/quit.out"
check "quit exits 0" test $? -eq 0
check "two questions" test "$(grep -c '^MSGBOX ミラソル（体験版）	ゲームを終了します、宜しいですか？$' "$WORK/quit.out")" -eq 2
check "answers in order" test "$(grep '^ANSWER' "$WORK/quit.out" | tr '\n' ' ')" = "ANSWER cancel ANSWER ok "

# Without Script.arc the start-up shows its message and ends.
mkdir -p "$WORK/empty"
run_status "$WORK/empty.out" "$WORK/empty.err" --headless --dir "$WORK/empty"
check "missing Script.arc" contains "$WORK/empty.out" "MSGBOX ERROR	Script.arcファイルがありません"
check "missing Script.arc: a failure status after the message" test "$status" -eq 1

# The settings file is created with its one key, and read back.
# (the file is in the game's code page, cp932)
check "setting.ini created" test "$(iconv -f CP932 -t UTF-8 "$game/sys/setting.ini" | od -An -c)" = \
  "$(printf 'ムービーの読み飛ばし=OFF\r\n' | od -An -c)"

# The variables of num.csv, dumped by name.
printf 'vars v.txt\nquit\n' > "$WORK/vars.txt"
"$HEADLESS" --headless --dir "$game" --input "$WORK/vars.txt" --dump "$WORK/dump" > /dev/null
check "vars dump" test "$(cat "$WORK/dump/v.txt")" = "$(printf 'flag_a=0\ng_seen=0')"

# Archives that are missing or broken stop the start-up with their messages.
cp -r "$game" "$WORK/nopict" && rm "$WORK/nopict/Pict.arc"
run_status "$WORK/nopict.out" "$WORK/nopict.err" --headless --dir "$WORK/nopict"
check "missing Pict.arc" contains "$WORK/nopict.out" "MSGBOX ERROR	画像のアーカイブがありません"
check "missing Pict.arc: a failure status" test "$status" -eq 1
cp -r "$game" "$WORK/novoice" && rm "$WORK/novoice/Voice.arc"
"$HEADLESS" --headless --dir "$WORK/novoice" > "$WORK/novoice.out"
check "missing Voice.arc is no error" lacks "$WORK/novoice.out" "ERROR"
check "missing Voice.arc still asks to quit" contains "$WORK/novoice.out" "ゲームを終了します"
cp -r "$game.src" "$WORK/noic.src" && rm "$WORK/noic.src/script/InstantChange.csv"
mkdir -p "$WORK/noic" && cp "$game"/*.arc "$WORK/noic/"
"$KRVARC" pack "$WORK/noic/Script.arc" --compress --to-cp932 "$WORK/noic.src/script" > /dev/null
run_status "$WORK/noic.out" "$WORK/noic.err" --headless --dir "$WORK/noic"
check "missing InstantChange.csv" contains "$WORK/noic.out" "InstantChange.csv"
check "missing InstantChange.csv: a failure status" test "$status" -eq 1
check "missing InstantChange.csv ends the start-up" lacks "$WORK/noic.out" "ゲームを終了します"
run_status "$WORK/key.out" "$WORK/key.err" --headless --dir "$game" --archive-key Zz9
check "another key cannot read the archives" contains "$WORK/key.out" "MSGBOX ERROR"
check "another key ends the start-up" lacks "$WORK/key.out" "ゲームを終了します"

# A second copy ends at once while the first runs: nothing on standard output, but a scripted
# run says why on standard error and ends with status 3.
printf 'wait 100000000\n' > "$WORK/long.txt"
"$HEADLESS" --headless --dir "$game" --input "$WORK/long.txt" > "$WORK/first.out" &
first=$!
# Waits (at most a minute) until the first copy really holds its lock, however busy the machine.
# The lock is looked up in /proc/locks rather than tried: trying takes it for a moment, and a copy
# starting in that moment would take itself for the second one.
for _ in $(seq 600); do grep -qE "FLOCK +ADVISORY +WRITE +$first " /proc/locks && break; sleep 0.1; done
run_status "$WORK/second.out" "$WORK/second.err" --headless --dir "$game" --input "$WORK/quit.txt"
check "second copy exits 3" test "$status" -eq 3
check "second copy shows no box" test ! -s "$WORK/second.out"
check "second copy says why" test "$(cat "$WORK/second.err")" = "another copy of the game is running"
kill "$first" 2>/dev/null || true
wait "$first" 2>/dev/null || true

# The launcher menu's lock makes the game refuse to start, with its message.
exec 9> "$XDG_RUNTIME_DIR/mirasol_t_menu.lock"
flock -n 9
run_status "$WORK/menu.out" "$WORK/menu.err" --headless --dir "$game" --input "$WORK/quit.txt"
check "launcher running" contains "$WORK/menu.out" "起動メニューが起動されています、起動メニューを終了して再度起動して下さい。"
check "launcher: no quit question" lacks "$WORK/menu.out" "ゲームを終了します"
flock -u 9
exec 9>&-

# Without $XDG_RUNTIME_DIR the lock lives in a folder of the user's own under /tmp.
own="/tmp/mirasol-$(id -u)"
env -u XDG_RUNTIME_DIR "$HEADLESS" --headless --dir "$game" --input "$WORK/quit.txt" > "$WORK/noxdg.out" 2> "$WORK/noxdg.err" || true
check "no runtime dir: the game runs" contains "$WORK/noxdg.out" "ゲームを終了します"
check "no runtime dir: the lock folder is the user's own" test "$(stat -c '%u %a' "$own")" = "$(id -u) 700"
check "no runtime dir: the lock is in it" test -f "$own/mirasol_t_app.lock"
check "no runtime dir: no lock file in /tmp itself" test ! -e /tmp/mirasol_t_app.lock -o -O /tmp/mirasol_t_app.lock

# An unknown argument is reported and otherwise ignored; "/usedib" is one of them.
run_status "$WORK/unknown.out" "$WORK/unknown.err" --headless --dir "$game" --bogus /usedib --input "$WORK/quit.txt"
check "unknown argument: the game runs" contains "$WORK/unknown.out" "ゲームを終了します"
check "unknown argument: exit 0" test "$status" -eq 0
check "unknown argument: reported" contains "$WORK/unknown.err" "--bogus"
check "unknown argument: /usedib reported too" contains "$WORK/unknown.err" "/usedib"

# Temporaries that a write cut short left in sys/ and save/ are removed at start-up; the files
# themselves stay.
cp -r "$game" "$WORK/stale"
mkdir -p "$WORK/stale/save"
printf 'x' > "$WORK/stale/sys/system.dat.tmpAb12Cd"
printf 'x' > "$WORK/stale/save/File1.sav.tmpQw34Er"
printf 'keep' > "$WORK/stale/save/File2.sav"
run_status "$WORK/stale.out" "$WORK/stale.err" --headless --dir "$WORK/stale" --input "$WORK/quit.txt"
check "stale temporaries: none left" test -z "$(find "$WORK/stale/sys" "$WORK/stale/save" -name '*.tmp*')"
check "stale temporaries: saves kept" test "$(cat "$WORK/stale/save/File2.sav")" = keep

# sys_word GAME OFFSET: one little-endian int32 of GAME/sys/system.dat.
sys_word() { od -An -t d4 -j "$2" -N 4 "$1/sys/system.dat" 2>/dev/null | tr -d ' '; }

# run_until GAME FILE NAME: starts GAME in the background with a long input that first switches
# the effects off; waits until FILE exists under GAME (at most 60 s); the process id is in $bg.
printf 'menu 40040\nwait 100000000\n' > "$WORK/long_toggle.txt"
run_until() {
  "$HEADLESS" --headless --dir "$1" --input "$WORK/long_toggle.txt" > "$WORK/$3.out" 2> "$WORK/$3.err" &
  bg=$!
  for _ in $(seq 600); do [ -e "$1/$2" ] && break; sleep 0.1; done
}

# SIGTERM, SIGINT and SIGHUP end the game in order, without the question: the settings are
# written and the exit status is 0.
# kidoku.dat is made at start-up, before the effects are switched off, so the run first waits
# until the switched-off setting is on disk; the shut-down then writes both files once more.
for sig in TERM INT HUP; do
  rm -rf "$WORK/sig$sig" && cp -r "$game" "$WORK/sig$sig" && rm -rf "$WORK/sig$sig/sys"
  run_until "$WORK/sig$sig" sys/system.dat "sig$sig"
  for _ in $(seq 600); do [ "$(sys_word "$WORK/sig$sig" 10744)" = 1 ] && break; sleep 0.1; done
  touch "$WORK/sig$sig.mark"
  sleep 0.05
  kill -s "$sig" "$bg"
  status=0
  wait "$bg" || status=$?
  check "SIG$sig: exit 0" test "$status" -eq 0
  check "SIG$sig: no question" lacks "$WORK/sig$sig.out" "MSGBOX"
  check "SIG$sig: the settings written" test "$(sys_word "$WORK/sig$sig" 10744)" = 1
  check "SIG$sig: the settings written at the end" test "$WORK/sig$sig/sys/system.dat" -nt "$WORK/sig$sig.mark"
  check "SIG$sig: the read marks written at the end" test "$WORK/sig$sig/sys/kidoku.dat" -nt "$WORK/sig$sig.mark"
  check "SIG$sig: no temporaries left" test -z "$(find "$WORK/sig$sig/sys" -name '*.tmp*')"
done

# While the settings have changed they are written within a minute of play: a crash (SIGKILL)
# after that loses nothing.
rm -rf "$WORK/minute" && cp -r "$game" "$WORK/minute" && rm -rf "$WORK/minute/sys"
run_until "$WORK/minute" sys/system.dat minute
kill -KILL "$bg" 2>/dev/null || true
wait "$bg" 2>/dev/null || true
check "a minute: the changed settings are on disk before the end" test "$(sys_word "$WORK/minute" 10744)" = 1

# A sys/ that cannot be written (here a plain file in its place), with no data folder of the
# player's to go to either (XDG_DATA_HOME is a file too), is reported once per run.
rm -rf "$WORK/nosys" && cp -r "$game" "$WORK/nosys" && rm -rf "$WORK/nosys/sys" && touch "$WORK/nosys/sys"
printf 'menu 40040\nwait 2000\nquit\n' > "$WORK/nosys.txt"
XDG_DATA_HOME="$WORK/nosys/sys" run_status "$WORK/nosys.out" "$WORK/nosys.err" --headless --dir "$WORK/nosys" \
  --input "$WORK/nosys.txt"
check "sys/ unwritable: the game still runs" contains "$WORK/nosys.out" "ゲームを終了します"
check "sys/ unwritable: told once" test "$(grep -c 'settings and read marks are not being kept' "$WORK/nosys.err")" -eq 1

# A bad input file is refused before anything starts.
printf 'jump 3\n' > "$WORK/bad.txt"
set +e
"$HEADLESS" --headless --dir "$game" --input "$WORK/bad.txt" 2> "$WORK/bad.err"
status=$?
set -e
check "bad input exit 2" test "$status" -eq 2
check "bad input names its line" contains "$WORK/bad.err" "line 1"

# The same script through the real window (Qt, offscreen platform).
if [ -x "$WINDOWED" ]; then
  QT_QPA_PLATFORM=offscreen "$WINDOWED" --dir "$game" --input "$WORK/quit.txt" > "$WORK/qt.out" 2> "$WORK/qt.err"
  check "qt quit exits 0" test $? -eq 0
  check "qt two questions" test "$(grep -c '^MSGBOX' "$WORK/qt.out")" -eq 2
fi

finish
