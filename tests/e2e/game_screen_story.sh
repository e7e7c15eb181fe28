#!/usr/bin/env bash
# A fixture story with text, two speakers, a text choice, a picture choice and a condition on the
# branch taken, played from --start to its end marker: headless along each pair of choices, and
# once through the real window; the return to the title, asked and forced.
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/game_screen.bash"

cat > "$WORK/story.txt" <<'S'
<SystemIcon ON>
<WaitIcon ON>
<WinFrame ON>
<BgSetColor 0,64,0>
<UpDate Cross,300>
<WinClear>
夏の朝。<KW>
<WinClear>
【ヒナタ】
「おはよう」<KW>
<WinClear>
【ミナト】
「ああ、おはよう」<KW>
<WinClear>
<SltAdd 0,sea,海へ行く>
<SltAdd 1,town,町へ行く>
<SltRun>
[sea]
<SltDel all>
<Mov branch,1>
<Jump pick>
[town]
<SltDel all>
<Mov branch,2>
[pick]
<WinClear>
どこをさがそう。<KW>
<SltMaskSet mask.bmp>
<SltMaskAdd 0,left,255,0,0>
<SltMaskAdd 1,right,0,0,255>
<SltMaskRun>
[left]
<SltMaskDel all>
<Add branch,10>
<Jump end>
[right]
<SltMaskDel all>
<Add branch,20>
[end]
<If ending_a,branch==11>
<WinClear>
べつの結末。<KW>
<Jump last>
[ending_a]
<WinClear>
【ヒナタ】
「海の結末」<KW>
<Mov flag_a,1>
[last]
<WinClear>
おわり<KW>
<Mov t,1>
#
<Mov t,2>
S
gs_game "$WORK/game" "$WORK/story.txt"

# play LINE_Y PICTURE_X: the first pages shot on the way, then clicks on the text choice's line
# and on the picture choice's half until the end.
play_input() {
  local line=$1 px=$2
  echo "wait 20"
  echo "shot first.png"
  echo "click 400 300"
  echo "wait 10"
  echo "shot speaker.png"
  echo "click 400 300"
  echo "wait 10"
  echo "click 400 300"
  echo "wait 20"
  echo "shot choice.png"
  for _ in $(seq 12); do
    echo "click 100 $line"
    echo "wait 6"
    echo "click $px 100"
    echo "wait 6"
  done
  echo "shot last.png"
  echo "vars end.txt"
}

# name | text choice line y | picture x | branch | flag_a
while IFS='|' read -r name line px branch flag; do
  gs_run "$WORK/game" "$name" story.txt "$(play_input "$line" "$px")"
  check "$name: no error box" lacks "$WORK/$name.out" "MSGBOX ERROR"
  check "$name: branch" test "$(gs_value "$name" end.txt branch)" = "$branch"
  check "$name: ending" test "$(gs_value "$name" end.txt flag_a)" = "$flag"
  check "$name: reached the end marker" test "$(gs_value "$name" end.txt t)" = 1
  for shot in first speaker choice last; do
    gs_measure "$name.$shot.text" "$WORK/$name/$shot.png" 46 432 300 40
    gs_measure "$name.$shot.plate" "$WORK/$name/$shot.png" 24 410 56 32
    gs_measure "$name.$shot.bg" "$WORK/$name/$shot.png" 0 0 800 300
  done
  gs_measure "$name.first.buttons" "$WORK/$name/first.png" 32 576 80 16
done <<'CASES'
sea_left|450|100|11|1
sea_right|450|700|21|0
town_left|480|100|12|0
town_right|480|700|22|0
CASES
gs_measure_all
for name in sea_left sea_right town_left town_right; do
  check "$name: first page text" test "$(gs_lit "$name.first.text")" -gt 20
  check "$name: background after the transition" test "$(gs_rgb "$name.first.bg")" = "0 64 0"
  check "$name: system buttons shown" test "$(gs_rgb "$name.first.buttons")" = "0 0 128"
  check "$name: no plate without a speaker" test "$(gs_rgb "$name.first.plate")" != "255 0 255"
  check "$name: the speaker's plate" test "$(gs_rgb "$name.speaker.plate")" = "255 0 255"
  check "$name: choice lines shown" test "$(gs_lit "$name.choice.text")" -gt 20
  check "$name: black after the end" test "$(gs_rgb "$name.last.bg")" = "0 0 0"
done

# ---- the return to the title: asked by the menu and the T key, forced by TitleReturn ----
cat > "$WORK/title.txt" <<'S'
<BgSetColor 0,128,0>
<UpDate Normal>
<WinClear>
あ<KW>
<Mov flag_a,1>
<WinClear>
い<KW>
<Mov flag_a,2>
<TitleReturn>
<Mov flag_a,3>
<KW>
#
S
gs_game "$WORK/titlegame" "$WORK/title.txt"
gs_run "$WORK/titlegame" asked title.txt "wait 5
menu 40088
answer cancel
wait 5
shot refused.png
click 400 300
wait 5
vars refused.txt
key T
answer ok
wait 5
shot confirmed.png
click 400 300
wait 5
vars confirmed.txt"
gs_run "$WORK/titlegame" forced title.txt "wait 5
click 400 300
wait 5
click 400 300
wait 5
shot forced.png
vars v.txt"
gs_measure asked.refused "$WORK/asked/refused.png" 0 0 800 300
gs_measure asked.confirmed "$WORK/asked/confirmed.png" 0 0 800 300
gs_measure forced "$WORK/forced/forced.png" 0 0 800 300
gs_measure_all
question="MSGBOX ミラソル（体験版）	タイトルに戻ります、宜しいですか？"
check "title: asked twice" test "$(grep -cxF "$question" "$WORK/asked.out")" = 2
check "title: refused, the story goes on" test "$(gs_rgb asked.refused) $(gs_value asked refused.txt flag_a)" = "0 128 0 1"
check "title: confirmed, the game screen ends" test "$(gs_rgb asked.confirmed) $(gs_value asked confirmed.txt flag_a)" = "0 0 0 1"
check "TitleReturn: not asked" lacks "$WORK/forced.out" "タイトルに戻ります"
check "TitleReturn: ends at once" test "$(gs_rgb forced) $(gs_value forced v.txt flag_a)" = "0 0 0 2"

# The same play through the real window (Qt, offscreen platform).
if [ -x "$WINDOWED" ]; then
  mkdir -p "$WORK/qt"
  cp -r "$WORK/game" "$WORK/qt.game"
  # The real window runs on the real clock, so its frames are few: every click moves the story
  # one step (a reveal completed, a wait ended, a choice picked), and (100, 450) lies on the
  # first text choice and on the left of the mask.
  {
    echo "wait 12"
    for _ in $(seq 17); do
      echo "click 100 450"
      echo "wait 2"
    done
    echo "vars end.txt"
  } > "$WORK/qt.in"
  status=0
  QT_QPA_PLATFORM=offscreen "$WINDOWED" --dir "$WORK/qt.game" --start story.txt --input "$WORK/qt.in" \
    --dump "$WORK/qt" > "$WORK/qt.out" 2> "$WORK/qt.err" || status=$?
  check "qt: exits 0" test "$status" -eq 0
  check "qt: branch" test "$(gs_value qt end.txt branch)" = 11
  check "qt: reached the end marker" test "$(gs_value qt end.txt t)" = 1
fi

finish
