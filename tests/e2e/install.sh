#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: the three programs, the demo game (archives and
# Movie/, nothing of a game played in the build folder), a desktop entry that validates and the
# icon in every hicolor size; the installed mirasol, started without --dir away from any game,
# plays the installed demo and, the install being read-only for the player, keeps its files in
# the player's data folder.
source "$(dirname "$0")/lib/common.bash"

prefix="$WORK/prefix"
status=0
cmake --install "$KRV_BUILD_DIR" --prefix "$prefix" > "$WORK/install.log" 2>&1 || status=$?
check "the install runs" test "$status" -eq 0
check "mirasol-headless is installed" test -x "$prefix/bin/mirasol-headless"
check "krvarc is installed" test -x "$prefix/bin/krvarc"
if [ -x "$KRV_BUILD_DIR/mirasol" ]; then
  check "mirasol is installed" test -x "$prefix/bin/mirasol"
fi
check "only the three programs" test "$(ls "$prefix/bin" | grep -cvE '^(mirasol|mirasol-headless|krvarc)$')" = 0

# The installed programs say their version and the libraries they run on.
"$prefix/bin/mirasol-headless" --version > "$WORK/version.txt"
check "--version: the version" grep -qE '^mirasol [0-9]+\.[0-9]+\.[0-9]+' "$WORK/version.txt"
check "the movie module is installed" test -n "$(find "$prefix" -path '*/lib*/mirasol/libmirasol-movie.so')"
# FFmpeg's versions come from the installed movie module.
check "--version: FFmpeg" grep -qE '^  FFmpeg [^ ]+ \(libavformat [0-9]' "$WORK/version.txt"
check "--version: FreeType" contains "$WORK/version.txt" "FreeType"
if [ -x "$prefix/bin/mirasol" ]; then
  "$prefix/bin/mirasol" --version > "$WORK/version_qt.txt"
  check "--version: Qt" grep -qE '^  Qt [0-9]' "$WORK/version_qt.txt"
  check "--version: SDL" grep -qE '^  SDL [0-9]' "$WORK/version_qt.txt"
fi
"$prefix/bin/mirasol-headless" --help > "$WORK/help.txt"
check "--help: the options and the input commands" contains "$WORK/help.txt" "pad-stick X Y"

desktop="$prefix/share/applications/mirasol.desktop"
check "a desktop entry" test -s "$desktop"
status=0
desktop-file-validate "$desktop" > "$WORK/validate.txt" 2>&1 || status=$?
check "the desktop entry validates" test "$status" -eq 0 -a ! -s "$WORK/validate.txt"
check "it starts mirasol" contains "$desktop" "Exec=mirasol"
check "with its icon" contains "$desktop" "Icon=mirasol"
for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/mirasol.png"
  check "the ${size}-pixel icon" test "$(python3 - "$icon" <<'PY'
import struct, sys
try:
    head = open(sys.argv[1], "rb").read(26)
except OSError:
    print("missing"); sys.exit()
w, h = struct.unpack(">II", head[16:24])
# a PNG of that size with an alpha channel (colour type 6)
print("%dx%d %d" % (w, h, head[25]) if head[:8] == b"\x89PNG\r\n\x1a\n" else "not a png")
PY
)" = "${size}x${size} 6"
done

share="$prefix/share/games/mirasol"
data="${KRV_GAME_DATA:-$KRV_BUILD_DIR/game/data}"
if [ -e "$KRV_BUILD_DIR/game/data/Script.arc" ]; then
  for arc in Script Pict Bgm Se Voice; do check "$arc.arc is installed" cmp -s "$data/$arc.arc" "$share/$arc.arc"; done
  check "the movies are installed" test -s "$share/Movie/opening.mpg"
  check "no sys/ or save/ of the build folder" test ! -e "$share/sys" -a ! -e "$share/save"
elif [ -e "$data/Script.arc" ]; then
  # A build without the demo game: the archives of the normal build stand in for its install.
  mkdir -p "$share"
  cp "$data"/*.arc "$share/"
  [ ! -d "$data/Movie" ] || cp -r "$data/Movie" "$share/"
fi
if [ ! -e "$share/Script.arc" ]; then
  echo "the demo game's archives are not built; the installed game is not played"
  finish
  exit $?
fi

# The player cannot write the install: as root the run happens as nobody.
as_player=()
if [ "$(id -u)" -eq 0 ]; then
  as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  chmod 755 "$WORK"
else
  chmod -R a-w "$prefix"
fi
mkdir -p "$WORK/player/run" "$WORK/player/data" "$WORK/player/somewhere" "$WORK/fonts/cache"
chmod 700 "$WORK/player/run"
[ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$WORK/player" "$WORK/fonts/cache"
printf 'wait 90\nshot first.png\nquit\n' > "$WORK/player/in.txt"
play() {
  (cd "$WORK/player/somewhere" && XDG_RUNTIME_DIR="$WORK/player/run" XDG_DATA_HOME="$WORK/player/data" \
    "${as_player[@]}" "$prefix/bin/mirasol-headless" --input ../in.txt --dump "$WORK/player/dump" \
    > "$WORK/player/out.txt" 2> "$WORK/player/err.txt")
}
status=0
play || status=$?
check "the installed demo plays" test "$status" -eq 0
check "without a missing archive" lacks "$WORK/player/out.txt" "ERROR"
own=$(ls -d "$WORK/player/data/mirasol"/mirasol-* 2>/dev/null | head -1)
check "its settings are kept in the player's folder" test -s "$own/sys/system.dat"
check "and its read marks" test -s "$own/sys/kidoku.dat"
check "nothing is written into the install" test ! -e "$share/sys"
chmod -R u+w "$prefix"
finish
