#!/usr/bin/env bash
# The demo game played on the headless host: from the title's はじめから to its end marker and
# back to the title, along each branch of its choices by scripted clicks; and from main.txt
# directly in skip mode.
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/demo_game.bash"

game="$WORK/game"
demo_copy "$game"

# play NAME LINE_Y STRIP_Y: clicks on text choice line LINE_Y and picture choice strip STRIP_Y
# until the story ends, and on the first command of the schedule days; shots along the way. The
# longest branch reaches its ending after about 140 rounds of clicks; the rounds after it fall on
# the title menu, which they leave alone.
play() {
  local name=$1 line=$2 strip=$3
  {
    # A click skips the logos; はじめから fades into the story (1.5 s), which opens with its
    # movie (6 s) and its date card; then the first scene fades in.
    echo "wait 5"
    echo "click 400 300"
    echo "wait 30"
    echo "shot title.png"
    echo "move 195 499"
    echo "click 195 499"
    echo "wait 120"
    echo "shot movie.png"
    echo "wait 270"
    echo "shot first.png"
    for i in $(seq 350); do
      echo "move 100 $line"
      echo "click 100 $line"
      echo "wait 4"
      echo "move 400 $strip"
      echo "click 400 $strip"
      echo "wait 4"
      echo "click 500 168"
      echo "wait 4"
    done
    echo "shot last.png"
    echo "vars end.txt"
    echo "quit"
  } > "$WORK/$name.in"
  mkdir -p "$WORK/$name"
  "$HEADLESS" --headless --dir "$game" --input "$WORK/$name.in" --dump "$WORK/$name" > "$WORK/$name.out"
}

value() { grep "^$2=" "$WORK/$1/end.txt" | cut -d= -f2; }

# Strip rows that lie on the same choice colour in both choice masks of the story.
for branch in "a 452 225" "b 482 280" "c 512 300"; do
  set -- $branch
  play "$@"
  check "$1: no error box" lacks "$WORK/$1.out" "MSGBOX ERROR"
  check "$1: reached the ending" test "$(value "$1" g_yuu_clear)" = 1
  # The opening movie's sunset fills the window.
  check "$1: the opening movie plays" test "$(stats "$WORK/$1/movie.png" 0 100 800 200 | awk '/mean/ {print ($2 > 150 && $4 < $2)}')" = 1
  # The first page shows white text in the message area.
  check "$1: first page has text" test "$(stats "$WORK/$1/first.png" 40 430 700 30 | awk '/bright/ {print $2}')" -gt 50
  # After the end marker the title menu is back, now with the extras button the ending unlocked
  # (the first play's title is the one from before any ending).
  check "$1: the title after the end" test "$(stats "$WORK/$1/last.png" 0 0 800 430 | sed -n 1p)" = \
    "$(stats "$WORK/$1/title.png" 0 0 800 430 | sed -n 1p)"
  check "$1: the extras button after the end" test "$(stats "$WORK/$1/last.png" 475 439 120 39 | sed -n 1p)" != \
    "$(stats "$WORK/a/title.png" 475 439 120 39 | sed -n 1p)"
  check "$1: the title is not black" test "$(stats "$WORK/$1/title.png" 0 0 800 460 | sed -n 1p)" != "mean 0 0 0"
done
check "branches differ" test "$(value a 好感度) $(value b 好感度) $(value c 好感度)" != \
  "$(value a 好感度) $(value a 好感度) $(value a 好感度)"

# Skip mode: Ctrl starts it; choices end it, so it is started again after each.
{
  for i in $(seq 120); do
    echo "key Control"
    echo "wait 40"
    echo "move 100 452"
    echo "click 100 452"
    echo "wait 2"
    echo "move 400 225"
    echo "click 400 225"
    echo "wait 2"
    echo "click 500 168"
    echo "wait 2"
  done
  echo "vars end.txt"
  echo "quit"
} > "$WORK/skip.in"
mkdir -p "$WORK/skip"
"$HEADLESS" --headless --dir "$game" --start main.txt --input "$WORK/skip.in" --dump "$WORK/skip" > "$WORK/skip.out"
check "skip: no error box" lacks "$WORK/skip.out" "MSGBOX ERROR"
check "skip: reached the ending" test "$(value skip g_yuu_clear)" = 1

# The backlog: the wheel opens it over the dimmed scene, the right button closes it again.
{
  echo "wait 200"
  for i in $(seq 12); do echo "click 100 452"; echo "wait 8"; done
  echo "wait 30"; echo "shot pre.png"
  echo "wheel up"; echo "wait 5"; echo "shot open.png"
  echo "rclick 400 300"; echo "wait 5"; echo "shot post.png"
  echo "quit"
} > "$WORK/backlog.in"
mkdir -p "$WORK/backlog"
"$HEADLESS" --headless --dir "$game" --start main.txt --input "$WORK/backlog.in" --dump "$WORK/backlog" > /dev/null
brightness() { stats "$WORK/backlog/$1" 0 0 800 380 | awk '/mean/ {print $2 + $3 + $4}'; }
pre=$(brightness pre.png); open=$(brightness open.png); post=$(brightness post.png)
check "backlog: the scene is dimmed while open" test "$open" -lt $((pre - 60))
check "backlog: closing gives the screen back" test "$post" -eq "$pre"

# The music of the first scene reaches the mixed sound.
printf 'wait 300\nquit\n' > "$WORK/sound.in"
"$HEADLESS" --headless --dir "$game" --start main.txt --input "$WORK/sound.in" --audio-out "$WORK/sound.wav" > /dev/null
peak=$(python3 -c "
import array, sys
data = open(sys.argv[1], 'rb').read()[44:]
samples = array.array('h')
samples.frombytes(data[:len(data) // 2 * 2])
print(max((abs(s) for s in samples), default=0))" "$WORK/sound.wav")
check "sound: the music is heard" test "$peak" -gt 1000

finish
