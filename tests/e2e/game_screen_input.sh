#!/usr/bin/env bash
# The game screen's input on the headless host: clicks during and after the reveal, SysLock and
# the system buttons, right click and auto mode, hiding the windows, a click that ends a
# transition, a timed text wait.
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/game_screen.bash"

# Pixels of white text in the left and the right half of the first text line of a shot.
measure_text() {
  gs_measure "$1.left" "$2" 46 432 220 40
  gs_measure "$1.right" "$2" 266 432 220 40
}
left_text() { gs_lit "$1.left"; }
right_text() { gs_lit "$1.right"; }

# ---- reveal: a click completes the page, a second one ends the wait and stops the voice ----
cat > "$WORK/reveal.txt" <<'S'
<SndPlay voice01,long.wav>
<WinClear>
あいうえおかきくけこさしすせそたちつてと<KW>
<Mov flag_a,1>
<WinClear>
なにぬねの<KW>
<Mov flag_a,2>
<KW>
#
S
mkdir -p "$WORK/gs_voice"
gs_wav "$WORK/gs_voice/long.wav" 6000
gs_game "$WORK/game" "$WORK/reveal.txt"

# Loudest sample of each half second, one line per WAV.
wav_peaks() {
  python3 - "$@" <<'PY'
import struct, sys
for path in sys.argv[1:]:
    d = open(path, "rb").read()
    i = d.find(b"data")
    n = struct.unpack("<I", d[i + 4:i + 8])[0]
    s = d[i + 8:i + 8 + n]
    half = 44100 * 2
    peaks = []
    for k in range(len(s) // (half * 2)):
        v = struct.unpack("<%dh" % half, s[k * half * 2:(k + 1) * half * 2])
        peaks.append(str(max(abs(x) for x in v)))
    print(" ".join(peaks) or "none")
PY
}

# clicks after five frames: 0, 1 or 2; then 4 s of the story.
for clicks in 0 1 2; do
  input="wait 5"
  for _ in $(seq "$clicks"); do input="$input
click 400 300
wait 3"; done
  input="$input
shot page.png
vars v.txt
wait-ms 4000
vars late.txt"
  gs_run "$WORK/game" "r$clicks" reveal.txt "$input" "$WORK/r$clicks.wav"
done
measure_text r0 "$WORK/r0/page.png"
measure_text r1 "$WORK/r1/page.png"
measure_text r2 "$WORK/r2/page.png"
gs_measure_all
check "reveal runs on: left part shown" test "$(left_text r0)" -gt 0
check "reveal runs on: right part not yet" test "$(right_text r0)" -eq 0
check "first click completes the page" test "$(right_text r1)" -gt 100
check "first click does not end the wait" test "$(gs_value r1 late.txt flag_a)" = 0
check "second click ends the wait" test "$(gs_value r2 v.txt flag_a)" = 1
check "second click shows the next page" test "$(right_text r2)" -eq 0
# The voice (6 s) is heard to the end without the second click, and stops with it.
{ read -r peaks1; read -r peaks2; } < <(wav_peaks "$WORK/r1.wav" "$WORK/r2.wav")
check "voice plays on after one click" test "$(echo "$peaks1" | awk '{print $NF}')" -gt 1000
check "voice stopped by the second click" test "$(echo "$peaks2" | awk '{print $NF}')" -eq 0
check "voice was heard before the second click" test "$(echo "$peaks2" | awk '{print $1}')" -gt 1000

# ---- SysLock: clicks neither complete nor end the wait; the system buttons still act ----
cat > "$WORK/lock.txt" <<'S'
<SystemIcon ON>
<SysLock ON>
<WinClear>
あいうえおかきくけこさしすせそたちつてと<KW>
<Mov flag_a,1>
<KW>
#
S
gs_game "$WORK/lockgame" "$WORK/lock.txt"
gs_run "$WORK/lockgame" lock lock.txt "wait 3
click 400 300
wait 3
shot a.png
wait 40
click 400 300
key Return
wait 5
shot b.png
vars v.txt
click 440 584
wait 3
move 300 584
wait 3
shot c.png"
measure_text lock.a "$WORK/lock/a.png"
measure_text lock.b "$WORK/lock/b.png"
for shot in b c; do
  gs_measure "lock.$shot.auto" "$WORK/lock/$shot.png" 404 576 80 16
  gs_measure "lock.$shot.skip" "$WORK/lock/$shot.png" 282 576 80 16
  gs_measure "lock.$shot.save" "$WORK/lock/$shot.png" 32 576 80 16
done
gs_measure_all
check "lock: click does not complete the page" test "$(right_text lock.a)" -eq 0
check "lock: the page completes by itself" test "$(right_text lock.b)" -gt 100
check "lock: click and Enter do not end the wait" test "$(gs_value lock v.txt flag_a)" = 0
check "lock: buttons drawn, auto unlit" test "$(gs_rgb lock.b.auto)" = "0 0 128"
# The auto button switched auto mode on: it stays lit with the pointer on the skip button.
check "lock: auto button acted" test "$(gs_rgb lock.c.auto)" = "255 255 0"
check "lock: hovered skip button lit" test "$(gs_rgb lock.c.skip)" = "255 255 0"
check "lock: save button unlit" test "$(gs_rgb lock.c.save)" = "0 0 128"

# ---- right click: with auto mode on it only ends auto mode; then it hides the windows ----
cat > "$WORK/auto.txt" <<'S'
<WinClear>
あいう<KW>
<Mov flag_a,1>
<WinClear>
かきく<KW>
<Mov flag_a,2>
<KW>
#
S
gs_game "$WORK/autogame" "$WORK/auto.txt"
gs_run "$WORK/autogame" rc auto.txt "key Space
wait 10
rclick 400 300
wait 5
shot a.png
wait-ms 5000
vars v.txt
rclick 400 300
wait 10
shot b.png
click 400 300
wait 10
shot c.png
vars v2.txt
key Escape
wait 10
shot d.png
key Delete
wait 10
shot e.png
key Delete
wait 10
shot f.png
key Return
wait 10
shot g.png
vars v3.txt"
for shot in a b c d e f g; do measure_text "rc.$shot" "$WORK/rc/$shot.png"; done
gs_measure_all
check "rclick in auto: windows stay" test "$(left_text rc.a)" -gt 0
check "rclick in auto: auto mode ended (no advance)" test "$(gs_value rc v.txt flag_a)" = 0
check "rclick: windows hidden" test "$(left_text rc.b)" -eq 0
check "click while hidden shows them" test "$(left_text rc.c)" -gt 0
check "click while hidden does not advance" test "$(gs_value rc v2.txt flag_a)" = 0
check "Esc hides" test "$(left_text rc.d)" -eq 0
check "Delete while hidden shows" test "$(left_text rc.e)" -gt 0
check "Delete while shown hides" test "$(left_text rc.f)" -eq 0
check "Enter while hidden shows" test "$(left_text rc.g)" -gt 0
check "showing again did not advance" test "$(gs_value rc v3.txt flag_a)" = 0

# ---- a click during a transition ends the transition only; a timed text wait ends by itself ----
cat > "$WORK/trans.txt" <<'S'
<WinClear>
あいう<KW>
<BgSetColor 0,0,255>
<UpDate Cross,2000>
<Mov flag_a,1>
<WinClear>
かきく<KW>
<Mov flag_a,2>
<WinClear>
さしす<TW 1000>
<Mov flag_a,3>
<KW>
#
S
gs_game "$WORK/transgame" "$WORK/trans.txt"
gs_run "$WORK/transgame" tr trans.txt "wait 5
click 400 300
wait 10
click 400 300
wait 10
shot a.png
vars v1.txt
click 400 300
wait 10
vars v2.txt
wait-ms 1000
vars v3.txt"
measure_text tr.a "$WORK/tr/a.png"
gs_measure tr.a.bg "$WORK/tr/a.png" 0 0 800 300
gs_measure_all
check "transition ended by the click" test "$(gs_rgb tr.a.bg)" = "0 0 255"
check "the click did not pass the next page" test "$(gs_value tr v1.txt flag_a)" = 1
check "next page shown" test "$(left_text tr.a)" -gt 0
check "timed wait holds" test "$(gs_value tr v2.txt flag_a)" = 2
check "timed wait ends by itself" test "$(gs_value tr v3.txt flag_a)" = 3

finish
