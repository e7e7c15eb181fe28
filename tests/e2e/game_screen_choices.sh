#!/usr/bin/env bash
# Choices on the game screen, headless: text choices (hit rectangles, keys, the highlight bar,
# cursor follow, a choice without a label) and picture choices (the mask colour under the
# pointer, the hover strips of "sel3_mask.bmp").
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/game_screen.bash"

gs_choice_scripts
# Record 0 has no label: shown, not selectable.
cat > "$WORK/nolabel.txt" <<'S'
<WinClear>
<SltAdd 0,みだし>
<SltAdd 1,c1,ふたつめ>
<SltAdd 2,c2,みっつめ>
<SltRun>
[c1]
<Mov branch,11>
<Jump done>
[c2]
<Mov branch,12>
[done]
<KW>
#
S
cat > "$WORK/strips.txt" <<'S'
<SltMaskSet sel3_mask.bmp>
<SltMaskAdd 0,a,255,0,0>
<SltMaskAdd 1,b,0,0,255>
<SltMaskAdd 2,c,255,255,0>
<SltMaskRun>
[a]
<Mov branch,1>
<Jump done>
[b]
<Mov branch,2>
<Jump done>
[c]
<Mov branch,3>
[done]
<KW>
#
S
# The choices in window 1, moved to the top, which has shown no text before.
cat > "$WORK/window1.txt" <<'S'
<WinCurrent 1>
<WinPos 0,0>
<SltAdd 0,a,ひとつめ>
<SltAdd 1,b,ふたつめ>
<SltRun>
[a]
<Mov branch,1>
<Jump done>
[b]
<Mov branch,2>
[done]
<KW>
#
S
gs_game "$WORK/game" "$WORK/text.txt" "$WORK/nolabel.txt" "$WORK/picture.txt" "$WORK/strips.txt" "$WORK/window1.txt"

# To the text choice: cursor follow off (menu 40042), the first page passed.
to_choice="menu 40042
wait 3
click 400 300
wait 5
click 400 300
wait 10"

# ---- keys: Up and Down move between the selectable choices, wrapping; Enter picks ----
# name | keys | branch
while IFS='|' read -r name keys expected; do
  input="$to_choice"
  for k in $keys; do input="$input
key $k
wait 2"; done
  gs_run "$WORK/game" "$name" text.txt "$input
key Return
wait 5
vars v.txt"
  check "keys $name" test "$(gs_value "$name" v.txt branch)" = "$expected"
done <<'CASES'
down1|Down|10
down2|Down Down|11
down3_skips_missing|Down Down Down|13
down4_wraps|Down Down Down Down|10
up_from_none|Up|10
up_wraps|Up Up|13
down_up|Down Down Up|10
CASES

# A key pressed before the choice appears does not move in it.
gs_run "$WORK/game" early_down text.txt "menu 40042
wait 3
click 400 300
wait 5
key Down
wait 2
click 400 300
wait 10
key Return
wait 5
vars v.txt
key Down
wait 2
key Return
wait 5
vars after.txt"
check "keys: Down before the choice is not kept" test "$(gs_value early_down v.txt branch)" = 0
# Nor one pressed while the windows are hidden.
gs_run "$WORK/game" hidden_down text.txt "$to_choice
key Escape
wait 10
key Down
wait 2
key Return
wait 10
key Return
wait 5
vars v.txt"
check "keys: Down while hidden is not kept" test "$(gs_value hidden_down v.txt branch)" = 0
check "keys: Down in the choice moves" test "$(gs_value early_down after.txt branch)" = 10

# ---- the mouse: rectangles with inclusive edges; a miss leaves the choice running ----
# name | x y | branch (0: nothing picked)
while IFS='|' read -r name pos expected; do
  gs_run "$WORK/game" "$name" text.txt "$to_choice
move $pos
wait 2
click $pos
wait 5
vars v.txt
click 60 480
wait 5
vars after.txt"
  check "mouse $name" test "$(gs_value "$name" v.txt branch)" = "$expected"
  if [ "$expected" = 0 ]; then
    check "mouse $name: still running" test "$(gs_value "$name" after.txt branch)" = 11
  fi
done <<'CASES'
line0|60 450|10
line1|60 480|11
line2_record3|60 510|13
right_edge|498 450|10
past_right_edge|499 450|0
between_lines|60 466|0
left_of_layer|45 450|0
above|60 440|0
CASES

# ---- the highlight bar follows the pointer ----
gs_run "$WORK/game" bar text.txt "$to_choice
move 60 480
wait 3
shot on1.png
move 600 300
wait 3
shot off.png"
gs_measure bar.on1.line1 "$WORK/bar/on1.png" 300 474 400 20
gs_measure bar.on1.line0 "$WORK/bar/on1.png" 300 444 400 20
gs_measure bar.off.line1 "$WORK/bar/off.png" 300 474 400 20

# ---- cursor follow (on by default) puts the pointer on the first selectable choice ----
gs_run "$WORK/game" follow nolabel.txt "wait 15
key Return
wait 5
vars v.txt"
check "cursor follow: Enter picks the first selectable" test "$(gs_value follow v.txt branch)" = 11
# A click off the choices while the glide runs picks nothing, although the glide then brings
# the pointer onto a choice before the click is handled.
for n in 1 3 5 6; do
  gs_run "$WORK/game" "glide$n" nolabel.txt "wait $n
click 700 100
wait 10
vars v.txt
key Return
wait 5
vars after.txt"
  check "click off the choices during the glide (after $n frames)" test "$(gs_value "glide$n" v.txt branch)" = 0
  check "the choice still runs (after $n frames)" test "$(gs_value "glide$n" after.txt branch)" = 11
done
gs_run "$WORK/game" nolabel nolabel.txt "menu 40042
wait 10
click 60 450
wait 5
vars v.txt
key Down
wait 2
key Return
wait 5
vars after.txt"
check "no label: not picked by the mouse" test "$(gs_value nolabel v.txt branch)" = 0
check "no label: Down from none skips it" test "$(gs_value nolabel after.txt branch)" = 11

# ---- choices in another window: shown in its text layer, hit where it lies ----
gs_run "$WORK/game" window1 window1.txt "menu 40042
wait 10
shot s.png
click 60 80
wait 5
vars v.txt"
gs_measure window1.lines "$WORK/window1/s.png" 46 32 300 80
gs_measure window1.bottom "$WORK/window1/s.png" 46 432 300 80
check "window 1: picked on its second line" test "$(gs_value window1 v.txt branch)" = 2

# ---- picture choices by the colour under the pointer ----
# name | x y | branch (0: nothing picked; a click on the left half follows)
while IFS='|' read -r name pos expected; do
  gs_run "$WORK/game" "$name" picture.txt "wait 3
click 400 300
wait 10
click $pos
wait 5
vars v.txt
click 100 100
wait 5
vars after.txt"
  check "picture $name" test "$(gs_value "$name" v.txt branch)" = "$expected"
  [ "$expected" != 0 ] || check "picture $name: still running" test "$(gs_value "$name" after.txt branch)" = 1
done <<'CASES'
red|100 100|1
blue|700 100|2
last_red_column|399 300|1
first_blue_column|400 300|2
unregistered_white|100 550|0
outside_the_mask|810 100|0
CASES
# A right click does not hide the windows during a picture choice.
gs_run "$WORK/game" pic_rclick picture.txt "wait 3
click 400 300
wait 10
rclick 100 100
wait 10
shot a.png"
gs_measure pic_rclick.text "$WORK/pic_rclick/a.png" 46 432 220 40

# ---- the hover strips of sel3_mask.bmp with hit.BMP ----
gs_run "$WORK/game" strips strips.txt "wait 5
move 400 250
wait 3
shot mid.png
move 400 200
wait 3
shot top.png
move 400 450
wait 3
shot none.png
click 400 250
wait 5
vars v.txt"
for shot in mid top none; do
  gs_measure "strips.$shot.0" "$WORK/strips/$shot.png" 0 194 800 40
  gs_measure "strips.$shot.1" "$WORK/strips/$shot.png" 0 246 800 40
  gs_measure "strips.$shot.2" "$WORK/strips/$shot.png" 0 295 800 40
done

gs_measure_all
check "window 1: the choice lines are shown" test "$(gs_lit window1.lines)" -gt 100
check "window 1: nothing in window 0's place" test "$(gs_lit window1.bottom)" -eq 0
check "bar on the hovered line" test "$(gs_rgb bar.on1.line1)" = "127 127 127"
check "bar not on the other line" test "$(gs_rgb bar.on1.line0)" = "0 0 0"
check "bar hidden off the choices" test "$(gs_rgb bar.off.line1)" = "0 0 0"
check "picture: right click does not hide" test "$(gs_lit pic_rclick.text)" -gt 0
green="0 255 0"
check "strip at y 250 lit from y 246" test "$(gs_rgb strips.mid.1)" = "$green"
check "strip at y 250: others not" test "$(gs_rgb strips.mid.0) $(gs_rgb strips.mid.2)" = "0 0 0 0 0 0"
check "strip at y 200 lit from y 194" test "$(gs_rgb strips.top.0) $(gs_rgb strips.top.1)" = "$green 0 0 0"
check "no strip under the pointer" test "$(gs_rgb strips.none.0) $(gs_rgb strips.none.1) $(gs_rgb strips.none.2)" = \
  "0 0 0 0 0 0 0 0 0"
check "strips: picked by colour" test "$(gs_value strips v.txt branch)" = 2

finish
