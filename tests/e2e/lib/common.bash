# Shared helpers of the end-to-end tests: each test runs the real application on the headless
# host in a game folder of its own, with its own lock folder so that tests can run in parallel.
set -euo pipefail

: "${KRV_BUILD_DIR:?the build folder}"
HEADLESS="$KRV_BUILD_DIR/mirasol-headless"
WINDOWED="$KRV_BUILD_DIR/mirasol"
KRVARC="$KRV_BUILD_DIR/tools/krvarc"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_RUNTIME_DIR="$WORK/run"
export XDG_CONFIG_HOME="$WORK/config"
export XDG_DATA_HOME="$WORK/data"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

# use_fonts FILE...: a fontconfig configuration of the test's own that knows only these font
# files, so that frames never depend on which fonts the machine has. Every test starts with
# IPAGothic alone (fonts-ipafont-gothic).
IPA_GOTHIC=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
use_fonts() {
  rm -rf "$WORK/fonts"
  mkdir -p "$WORK/fonts/files"
  local file
  for file in "$@"; do ln -s "$file" "$WORK/fonts/files/"; done
  cat > "$WORK/fonts/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>$WORK/fonts/files</dir>
  <cachedir>$WORK/fonts/cache</cachedir>
</fontconfig>
CONF
  export FONTCONFIG_FILE="$WORK/fonts/fonts.conf"
}
use_fonts "$IPA_GOTHIC"

passed=0
failed=0

check() {  # check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name" >&2
  fi
}

contains() { grep -qF -- "$2" "$1"; }
lacks() { ! grep -qF -- "$2" "$1"; }

finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# make_game DIR [FILE...]: a minimal game in DIR: the start-up tables (no extras) and a main.txt in
# Script.arc (UTF-8 sources converted to cp932), and the given files added to the archive their
# extension suggests (.txt/.csv Script, .bmp Pict, .ogg/.wav/.mp3 Se). Bgm/Se/Voice hold at least
# a placeholder entry so that every archive opens.
make_game() {
  local dir=$1
  shift
  local src="$dir.src"
  mkdir -p "$dir" "$src/script" "$src/pict" "$src/bgm" "$src/se" "$src/voice"
  printf 'name,initial,min,max\r\nflag_a,0,0,100\r\ng_seen,0,0,1\r\n' > "$src/script/num.csv"
  printf 'no,name,file\r\n' > "$src/script/iconlist.csv"
  printf 'r,g,b,name\r\n' > "$src/script/name.csv"
  printf '// picture sequences\r\n' > "$src/script/InstantChange.csv"
  printf '\r\n' > "$src/script/highlight.csv"
  printf '\r\n' > "$src/script/name_plate.csv"
  for table in extra_cg extra_bgm extra_mem; do printf 'count=0\r\n' > "$src/script/$table.csv"; done
  [ -e "$src/script/main.txt" ] || printf '[KW]\r\n' > "$src/script/main.txt"
  for extra in "$@"; do
    case "$extra" in
      *.txt|*.csv) cp "$extra" "$src/script/" ;;
      *.bmp|*.BMP) cp "$extra" "$src/pict/" ;;
      *) cp "$extra" "$src/se/" ;;
    esac
  done
  for kind in pict bgm se voice; do
    [ -n "$(ls -A "$src/$kind")" ] || printf 'placeholder' > "$src/$kind/readme.dat"
  done
  "$KRVARC" pack "$dir/Script.arc" --compress --to-cp932 "$src/script" >/dev/null
  "$KRVARC" pack "$dir/Pict.arc" "$src/pict" >/dev/null
  "$KRVARC" pack "$dir/Bgm.arc" "$src/bgm" >/dev/null
  "$KRVARC" pack "$dir/Se.arc" "$src/se" >/dev/null
  "$KRVARC" pack "$dir/Voice.arc" "$src/voice" >/dev/null
}
