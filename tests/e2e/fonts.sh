#!/usr/bin/env bash
# Fonts at start-up: with no Japanese font installed the player is told which package to
# install; with one, nothing is said and the text fills its cells.
source "$(dirname "$0")/lib/common.bash"

game="$WORK/game"
printf 'あいうえお日本語の文章\r\n[KW]\r\n' > "$WORK/main.txt"
make_game "$game" "$WORK/main.txt"
printf 'wait 5\nshot page.png\nquit\n' > "$WORK/input.txt"

run_with() {  # run_with NAME FONT_FILE...
  local name=$1
  shift
  use_fonts "$@"
  "$HEADLESS" --headless --dir "$game" --input "$WORK/input.txt" --dump "$WORK/$name" \
    > "$WORK/$name.out" 2> "$WORK/$name.err"
  check "$name: exits 0" test $? -eq 0
}

run_with japanese "$IPA_GOTHIC"
check "a Japanese font: no warning" lacks "$WORK/japanese.err" "fonts-ipafont-gothic"
check "a Japanese font: the page is shot" test -s "$WORK/japanese/page.png"

run_with latin /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
check "no Japanese font: the package is named" contains "$WORK/latin.err" "install the package fonts-ipafont-gothic"
check "no Japanese font: the game still runs" test -s "$WORK/latin/page.png"

run_with none
check "no font at all: the package is named" contains "$WORK/none.err" "fonts-ipafont-gothic"

finish
