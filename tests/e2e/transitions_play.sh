#!/usr/bin/env bash
# Every UpDate kind and every Effect kind played in turn by one fixture story on the headless
# host: each transition from a flat picture A to a flat picture B, shot before, in the middle and
# after its end; a click and Enter ending a transition, and a click ending an effect, on the next
# frame; the five effects on a checkerboard scene; starts of nothing and an undefined sequence
# that must not hold the story; and the story reaching its end marker. Then the same kinds, short,
# through the real window.
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/fx_common.bash"

# name | UpDate arguments. Every kind lasts about a second (the angular Circle about 1.5 s).
kinds=(
  "cross|Cross,1000"
  "cross2|Cross2,1000"
  "waip|Waip,x,1000"
  "blind|Blind,y,1000"
  "circle_in|Circle,Inside,1000"
  "circle_sweep|Circle,Sweep,1000"
  "noise|NoiseC,1000"
  "alphac|AlphaC,fx_white.bmp,0,1024,OFF,1000"
  "imagecross|ImageCross,1000,fx_mask.bmp"
  "imageblind|ImageBlind,1000,fx_mask.bmp,ON"
  "imagecross2|ImageCross2,1000,fx_mask.bmp,left"
  "raster|Raster,1000"
  "water|Water,1000"
  "whirl|Whirl,1000"
  "zoom|Zoom,0,1024,1000"
  "zoomr|ZoomR,0,1024,1000"
  "scroll|Scroll,0,0,800,0,1000"
  "scroll2|Scroll2,0,0,800,0,1000,0,350,250"
  "pattern|Pattern,1000,fx_pat.bmp,4,80,80"
  "instant|InstantChange,fxseq,1"
)
# name | Effect arguments | whether the picture after the end is the scene again
effects=(
  "e_water|Water,200,1000|"
  "e_rotate|Rotate,WatchR,1000|scene"
  "e_shake|Shake,X,1|scene"
  "e_blur|Blur,ON,1024,2048,128,1000|"
  "e_blur2|Blur2,x,128,1000|"
)

script="$WORK/fx.txt"
input="$WORK/fx.in"
{
  for entry in "${kinds[@]}"; do
    IFS='|' read -r name args <<< "$entry"
    printf '<BgSetXY 0,0>\r\n<BgSet fx_a.bmp>\r\n<UpDate Normal>\r\n<KW>\r\n'
    case "$name" in
      scroll) printf '<BgSet fx_wide.bmp>\r\n' ;;
      scroll2) printf '<BgSet fx_wide.bmp>\r\n<ChrSet 0,fx_chr.bmp>\r\n' ;;
      *) printf '<BgSet fx_b.bmp>\r\n' ;;
    esac
    printf '<UpDate %s>\r\n<KW>\r\n' "$args"
    if [ "$name" = scroll2 ]; then printf '<ChrDel 0>\r\n'; fi
  done
  # Skipping: a click ends a long cross-fade, Enter a long blind.
  printf '<BgSetXY 0,0>\r\n<BgSet fx_a.bmp>\r\n<UpDate Normal>\r\n<KW>\r\n'
  printf '<BgSet fx_b.bmp>\r\n<UpDate Cross,3000>\r\n<KW>\r\n'
  printf '<BgSet fx_a.bmp>\r\n<UpDate Blind,y,3000>\r\n<KW>\r\n'
  printf '<BgSet fx_scene.bmp>\r\n<UpDate Normal>\r\n<KW>\r\n'
  for entry in "${effects[@]}"; do
    IFS='|' read -r name args _ <<< "$entry"
    printf '<Effect %s>\r\n<KW>\r\n' "$args"
  done
  # Skipping an effect: a click ends a long spin on the unturned scene.
  printf '<Effect Rotate,WatchR,3000>\r\n<KW>\r\n'
  # Starts that describe no change, and unknown kinds, start nothing and must not hold the
  # story: it goes straight on to its end marker.
  printf '<Effect Blur,ON,1024,1024,128,1000>\r\n<UpDate Zoom,1024,1024,1000>\r\n'
  printf '<Effect Unknown,1000>\r\n<UpDate Unknown,1000>\r\n'
  # A sequence the table does not define: its error box, and the story goes on.
  printf '<UpDate InstantChange,nosuch,1>\r\n'
  printf '<Mov fx_done,1>\r\n#\r\n'
} > "$script"

{
  echo "wait 10"
  for entry in "${kinds[@]}"; do
    IFS='|' read -r name _ <<< "$entry"
    echo "wait 8"
    echo "shot ${name}_before.png"
    echo "click 400 300"
    echo "wait-ms 400"
    echo "shot ${name}_mid.png"
    echo "wait-ms 1700"
    echo "shot ${name}_end.png"
    echo "click 400 300"
  done
  echo "wait 8"
  echo "click 400 300"
  echo "wait-ms 300"
  echo "shot skip_mid.png"
  echo "click 400 300"
  echo "shot skip_click.png"
  echo "wait-ms 500"
  echo "shot skip_click_later.png"
  echo "click 400 300"
  echo "wait-ms 300"
  echo "shot enter_mid.png"
  echo "key Return"
  echo "shot skip_enter.png"
  echo "wait-ms 500"
  echo "shot skip_enter_later.png"
  echo "click 400 300"
  echo "wait 8"
  echo "shot scene.png"
  for entry in "${effects[@]}"; do
    IFS='|' read -r name _ <<< "$entry"
    echo "click 400 300"
    echo "wait-ms 300"
    echo "shot ${name}_mid.png"
    echo "wait-ms 1700"
    echo "shot ${name}_end.png"
  done
  echo "click 400 300"
  echo "wait-ms 300"
  echo "shot spin_mid.png"
  echo "click 400 300"
  echo "shot spin_skip.png"
  echo "wait-ms 500"
  echo "shot spin_later.png"
  echo "click 400 300"
  echo "wait 10"
  echo "vars end.txt"
  echo "shot final.png"
  echo "quit"
} > "$input"

# The picture sequence: C from the start, D after 300 ms, B after 600 ms, the end after 1000 ms.
# (fxquick: a short one for the run through the real window.)
{
  printf 'fxseq_枚数=3\r\nfxseq_0=fx_c.bmp,300\r\nfxseq_1=fx_d.bmp,600\r\nfxseq_2=fx_b.bmp,1000\r\n'
  printf 'fxquick_枚数=3\r\nfxquick_0=fx_c.bmp,20\r\nfxquick_1=fx_d.bmp,40\r\nfxquick_2=fx_b.bmp,60\r\n'
} > "$WORK/InstantChange.csv"
game="$WORK/game"
fx_game "$game" "$script" "$WORK/InstantChange.csv"
fx_play "$game" run fx.txt "$input"
check "the play exits 0" fx_is 0 "$(cat "$WORK/run.status")"
check "the only error box is the undefined sequence's" fx_is \
  "MSGBOX ERROR"$'\t'"InstantChange.csvの定義に誤りがあります。0ｘ00" "$(grep '^MSGBOX ERROR' "$WORK/run.out")"
shots="$WORK/run"
all=0,0,800,600

verify() {
  local name args before mid end seen_mid restores
  for entry in "${kinds[@]}"; do
    IFS='|' read -r name args <<< "$entry"
    before="$shots/${name}_before.png" mid="$shots/${name}_mid.png" end="$shots/${name}_end.png"
    check "$name: A before" fx_is "$FX_A" "$(fx_flat "$before" $all)"
    seen_mid=$(fx_flat "$mid" $all)
    check "$name: the middle is neither A nor B" test "$seen_mid" != "$FX_A" -a "$seen_mid" != "$FX_B"
    case "$name" in
      scroll2)
        check "$name: B around the held character at the end" fx_is 470000 "$(fx_get "$end" "count:$FX_B:$all")"
        check "$name: the character stays in place at the end" fx_is "$FX_E" "$(fx_flat "$end" 350,250,100,100)"
        ;;
      # Cross2 ends on white, which the game screen then paints over with the scene at once;
      # what stays on screen after it is left to the game screen and not checked here.
      cross2) ;;
      *) check "$name: B at the end" fx_is "$FX_B" "$(fx_flat "$end" $all)" ;;
    esac
  done

  # What the middle frames show, by kind. The shot comes 400 ms after the click; the transition
  # starts a frame or two later; a 1000 ms fade takes 3 ms a level.
  mid() { echo "$shots/${1}_mid.png"; }
  check "cross: the middle is one blend of A and B at a level that fits the time" \
    fx_in_range "$(fx_get "$(mid cross)" "blend:$FX_A:$FX_B:$all")" 100 133
  check "cross2: the middle is B brightened evenly at a level that fits the time" \
    fx_in_range "$(fx_get "$(mid cross2)" "brighten:$FX_B:$all")" 100 133
  check "waip: the first columns are open" fx_is "$FX_B" "$(fx_flat "$(mid waip)" 0,0,16,600)"
  check "waip: the last columns are still closed" fx_is "$FX_A" "$(fx_flat "$(mid waip)" 784,0,16,600)"
  check "blind: the top rows are through" fx_is "$FX_B" "$(fx_flat "$(mid blind)" 0,0,800,16)"
  check "blind: the bottom rows have not begun" fx_is "$FX_A" "$(fx_flat "$(mid blind)" 0,584,800,16)"
  check "circle_in: the centre shows B" fx_is "$FX_B" "$(fx_flat "$(mid circle_in)" 396,296,8,8)"
  check "circle_in: the corner still shows A" fx_is "$FX_A" "$(fx_flat "$(mid circle_in)" 0,0,20,20)"
  for name in zoom zoomr alphac; do
    check "$name: the centre shows B" fx_is "$FX_B" "$(fx_flat "$(mid $name)" 390,290,20,20)"
    check "$name: the corner still shows A" fx_is "$FX_A" "$(fx_flat "$(mid $name)" 0,0,20,20)"
  done
  check "imagecross2: the left edge is through" fx_is "$FX_B" "$(fx_flat "$(mid imagecross2)" 0,0,8,600)"
  check "imagecross2: the right edge is not through yet" fx_is 0 "$(fx_get "$(mid imagecross2)" "count:$FX_B:792,0,8,600")"
  for name in scroll scroll2; do
    check "$name: A still at the left" fx_is "$FX_A" "$(fx_flat "$(mid $name)" 0,0,100,600)"
    check "$name: B already at the right" fx_is "$FX_B" "$(fx_flat "$(mid $name)" 700,0,100,300)"
  done
  check "scroll2: the character is held in the middle too" fx_is "$FX_E" "$(fx_flat "$(mid scroll2)" 350,250,100,100)"
  check "pattern: pattern cells over B, nothing else" fx_is 480000 \
    "$(fx_sum "$(fx_get "$(mid pattern)" "count:$FX_C:$all")" "$(fx_get "$(mid pattern)" "count:$FX_B:$all")")"
  # Frame 1 of 4 (250 ms a frame): a 52-pixel square in each of the 10 x 8 cells of 80 pixels,
  # the last row cut at the bottom edge after 26 of its rows.
  check "pattern: the second pattern frame over every cell" fx_is 202800 "$(fx_get "$(mid pattern)" "count:$FX_C:$all")"
  check "instant: the second picture after 300 ms" fx_is "$FX_D" "$(fx_flat "$(mid instant)" $all)"

  # Skipping: the first frame after the button (or Enter) is released shows the final picture,
  # long before the end; the story then waits at its click wait.
  check "a long cross-fade is still running" test "$(fx_flat "$shots/skip_mid.png" $all)" != "$FX_B"
  check "a click ends it on the next frame" fx_is "$FX_B" "$(fx_flat "$shots/skip_click.png" $all)"
  check "the click did not also end the page after it" fx_is "$FX_B" "$(fx_flat "$shots/skip_click_later.png" $all)"
  check "a long blind is still running" test "$(fx_flat "$shots/enter_mid.png" $all)" != "$FX_A"
  check "Enter ends it on the next frame" fx_is "$FX_A" "$(fx_flat "$shots/skip_enter.png" $all)"
  check "nor did Enter" fx_is "$FX_A" "$(fx_flat "$shots/skip_enter_later.png" $all)"

  # Effects on the checkerboard scene.
  check "the scene is shown" fx_is 480000 \
    "$(fx_sum "$(fx_get "$shots/scene.png" "count:220,180,60:$all")" "$(fx_get "$shots/scene.png" "count:30,60,120:$all")")"
  for entry in "${effects[@]}"; do
    IFS='|' read -r name args restores <<< "$entry"
    check "$name: the middle frame moves the scene" \
      test "$(fx_get "$shots/${name}_mid.png" "diff:$shots/scene.png:$all")" -gt 10000
    if [ "$restores" = scene ]; then
      check "$name: the scene is back after the end" fx_is 0 "$(fx_get "$shots/${name}_end.png" "diff:$shots/scene.png:$all")"
    fi
  done
  check "a long spin is still running" test "$(fx_get "$shots/spin_mid.png" "diff:$shots/scene.png:$all")" -gt 10000
  check "a click ends it on the next frame, unturned" fx_is 0 "$(fx_get "$shots/spin_skip.png" "diff:$shots/scene.png:$all")"
  check "and the story waits at its click wait" fx_is 0 "$(fx_get "$shots/spin_later.png" "diff:$shots/scene.png:$all")"
  check "e_shake: the shifted picture leaves a black strip" test "$(fx_get "$shots/e_shake_mid.png" "count:0,0,0:$all")" -gt 0

  check "the story reached its end marker past the starts of nothing" fx_is 1 "$(grep '^fx_done=' "$shots/end.txt" | cut -d= -f2)"
  check "black after the end" fx_is 0,0,0 "$(fx_flat "$shots/final.png" $all)"
}
fx_checks verify

# The same kinds through the real window (Qt, offscreen platform) on the real clock: a story that
# runs by itself with short durations, checked for reaching its end.
if [ -x "$WINDOWED" ]; then
  {
    pictures=(fx_a.bmp fx_b.bmp)
    n=0
    for entry in "${kinds[@]}"; do
      IFS='|' read -r name args <<< "$entry"
      case "$name" in
        scroll) printf '<BgSet fx_wide.bmp>\r\n' ;;
        scroll2) printf '<BgSet fx_wide.bmp>\r\n<ChrSet 0,fx_chr.bmp>\r\n' ;;
        *) printf '<BgSet %s>\r\n' "${pictures[n++ % 2]}" ;;
      esac
      args=${args//1000/50}
      printf '<UpDate %s>\r\n' "${args//fxseq/fxquick}"
    done
    printf '<BgSet fx_scene.bmp>\r\n<UpDate Normal>\r\n'
    for entry in "${effects[@]}"; do
      IFS='|' read -r name args _ <<< "$entry"
      printf '<Effect %s>\r\n' "${args//1000/50}"
    done
    printf '<Mov fx_done,1>\r\n#\r\n'
  } > "$WORK/fxq.txt"
  fx_game "$WORK/qtgame" "$WORK/fxq.txt" "$WORK/InstantChange.csv"
  mkdir -p "$WORK/qt"
  # Frames, not milliseconds: a slower machine draws fewer frames per transition.
  printf 'wait 190\nvars end.txt\nshot final.png\nquit\n' > "$WORK/qt.in"
  status=0
  QT_QPA_PLATFORM=offscreen "$WINDOWED" --dir "$WORK/qtgame" --start fxq.txt --input "$WORK/qt.in" \
    --dump "$WORK/qt" > "$WORK/qt.out" 2> "$WORK/qt.err" || status=$?
  check "qt: exits 0" fx_is 0 "$status"
  check "qt: no error boxes" lacks "$WORK/qt.out" "MSGBOX ERROR"
  check "qt: the story reached its end marker" fx_is 1 "$(grep '^fx_done=' "$WORK/qt/end.txt" | cut -d= -f2)"
  verify_qt() { check "qt: black after the end" fx_is 0,0,0 "$(fx_flat "$WORK/qt/final.png" $all)"; }
  fx_checks verify_qt
fi

finish
