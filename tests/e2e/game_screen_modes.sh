#!/usr/bin/env bash
# Auto mode and skip mode of the game screen on the headless host: when auto mode turns the page
# (after the reveal, after the voice), what ends either mode, Ctrl during a choice; the music
# lowered while a voice plays.
source "$(dirname "$0")/lib/common.bash"
source "$(dirname "$0")/lib/game_screen.bash"

# ---- auto mode timing: the stopwatch runs from the page's start to the next statement ----
# The default delays are 3 (page without voice) and 3 (after the voice): (3 + 1) × 500 ms. The
# reveal shows one character a frame; the delay after a voice counts from its last sample.
mkdir -p "$WORK/gs_voice"
gs_wav "$WORK/gs_voice/v3000.wav" 3000
gs_wav "$WORK/gs_voice/v300.wav" 300
long="あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ"
{
  echo "<WinClear>"
  echo "<SyncStart>"
  echo "あいう<KW>"
  echo "<SyncEnd t>"
  echo "<WinClear>"
  echo "<SyncStart>"
  echo "$long<KW>"
  echo "<SyncEnd t2>"
  echo "<WinClear>"
  echo "<SndPlay voice01,v3000.wav>"
  echo "<SyncStart>"
  echo "あいう<KW>"
  echo "<SyncEnd t3>"
  echo "<WinClear>"
  echo "<SyncStart>"
  echo "<SndPlay voice01,v300.wav>"
  echo "あいう<KW>"
  echo "<SyncEnd t4>"
  echo "<Mov branch,1>"
  echo "<KW>"
  echo "#"
} > "$WORK/auto.txt"
gs_game "$WORK/game" "$WORK/auto.txt"
gs_run "$WORK/game" auto auto.txt "key Space
wait-ms 19000
vars v.txt"
t=$(gs_value auto v.txt t)
t2=$(gs_value auto v.txt t2)
t3=$(gs_value auto v.txt t3)
t4=$(gs_value auto v.txt t4)
echo "auto mode: short page ${t} ms, long page ${t2} ms, page with a 3 s voice ${t3} ms, with a 300 ms voice ${t4} ms"
check "auto: short page turns after 2 s" in_range "$t" 2000 2400
check "auto: a long page waits for its reveal" in_range "$t2" 2900 3500
check "auto: a voice page turns 2 s after the voice" in_range "$t3" 4950 5100
check "auto: a short voice's page turns 2 s after its last sample" in_range "$t4" 2300 2420
check "auto: the story went on" test "$(gs_value auto v.txt branch)" = 1
# Without auto mode nothing turns.
gs_run "$WORK/game" noauto auto.txt "wait-ms 8000
vars v.txt"
check "no auto: the first page waits" test "$(gs_value noauto v.txt t)" = 0

# ---- skip mode, the read-skip rule and choices ----
{
  echo "<WinClear>"
  echo "いち<KW>"
  echo "<Mov flag_a,1>"
  echo "<WinClear>"
  echo "に<KW>"
  echo "<Mov flag_a,2>"
  echo "<SltAdd 0,go,すすむ>"
  echo "<SltRun>"
  echo "[go]"
  echo "<SltDel all>"
  echo "<Mov flag_a,3>"
  for i in $(seq 8); do
    echo "<WinClear>"
    echo "ページ$i<KW>"
    echo "<Inc flag_a>"
  done
  echo "<KW>"
  echo "#"
} > "$WORK/skip.txt"
gs_game "$WORK/skipgame" "$WORK/skip.txt"
# flag_a: 1 and 2 after the pages before the choice, 3 after the choice, 11 after the last page.
# Skip mode started on a page that is shown already skips that page. Cursor follow (on by
# default) puts the pointer on the only choice, so that Enter picks it.
# flag_cases GAME SCRIPT WHAT: every case of the table on standard input, one a line (name | input |
# lowest and highest flag_a expected), played on GAME, and flag_a checked at its end.
flag_cases() {
  local game=$1 script=$2 what=$3 name input low high
  while IFS='|' read -r name input low high; do
    gs_run "$game" "$name" "$script" "$(echo -e "$input")
vars v.txt"
    check "$what: $name" in_range "$(gs_value "$name" v.txt flag_a)" "$low" "$high"
  done
}
flag_cases "$WORK/skipgame" skip.txt skip <<'CASES'
unread_page_ends_skip|wait 3\nkey Control\nwait 40|1|1
skip_unread_runs_to_choice|menu 40113\nwait 3\nkey Control\nwait 40|2|2
choice_ends_skip|menu 40113\nwait 3\nkey Control\nwait 40\nkey Return\nwait 40|3|3
ctrl_after_choice_skips_to_end|menu 40113\nwait 3\nkey Control\nwait 40\nkey Return\nwait 5\nkey Control\nwait 60|11|11
ctrl_during_choice_no_skip|menu 40113\nwait 3\nclick 400 300\nwait 5\nclick 400 300\nwait 10\nkey Control\nwait 5\nkey Return\nwait 40|3|3
click_ends_skip|menu 40113\nwait 3\nkey Control\nwait 40\nkey Return\nwait 5\nkey Control\nclick 400 300\nwait 40|4|9
auto_ends_at_choice|key Space\nwait-ms 8000\nkey Return\nwait-ms 5000|3|3
CASES

# ---- a text wait with a time holds the story by itself, but not skip mode: skipping passes it
# as it passes a click wait, also when skip mode starts during the wait ----
cat > "$WORK/skiptw.txt" <<'S'
<WinClear>
いち<KW>
<Mov flag_a,1>
<WinClear>
まって<TW 5000>
<Mov flag_a,2>
<WinClear>
さいご<KW>
<Mov flag_a,3>
<KW>
#
S
gs_game "$WORK/skiptwgame" "$WORK/skiptw.txt"
flag_cases "$WORK/skiptwgame" skiptw.txt "timed wait" <<'CASES'
holds_without_skip|wait 30\nclick 400 300\nwait 60|1|1
ends_by_itself|wait 30\nclick 400 300\nwait-ms 6000|2|2
skip_passes_it|menu 40113\nwait 3\nkey Control\nwait 40|3|3
skip_started_during_it|menu 40113\nwait 30\nclick 400 300\nwait 30\nkey Control\nwait 40|3|3
CASES

# ---- music is lowered by 7 dB while a voice plays (on by default; menu 40082 switches it) ----
cat > "$WORK/lower.txt" <<'S'
<SndPlay bgm01,tone.wav,loop>
<WinClear>
あ<KW>
<SndPlay voice01,quiet.wav>
<WinClear>
い<KW>
<KW>
#
S
mkdir -p "$WORK/gs_bgm"
gs_wav "$WORK/gs_bgm/tone.wav" 1000
# A silent voice of 2 s, so that the mix is the music alone.
python3 - "$WORK/gs_voice/quiet.wav" <<'PY'
import struct, sys
body = bytes(44100 * 2 * 4)
fmt = struct.pack("<HHIIHH", 1, 2, 44100, 44100 * 4, 4, 16)
open(sys.argv[1], "wb").write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(body)) + b"WAVE" + b"fmt "
                              + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(body)) + body)
PY
gs_game "$WORK/lowergame" "$WORK/lower.txt"
"$KRVARC" pack "$WORK/lowergame/Bgm.arc" "$WORK/gs_bgm" > /dev/null
for name in lowered unlowered; do
  first=""
  [ "$name" = lowered ] || first="menu 40082"
  gs_run "$WORK/lowergame" "$name" lower.txt "$first
wait 30
click 400 300
wait-ms 6000" "$WORK/$name.wav"
done
# Loudest sample of each quarter second: the music alone peaks at 8000; −7 dB is 8000 × 10^(−0.35),
# about 3573.
peaks() {
  python3 - "$@" <<'PY'
import struct, sys
for path in sys.argv[1:]:
    d = open(path, "rb").read()
    i = d.find(b"data")
    n = struct.unpack("<I", d[i + 4:i + 8])[0]
    s = d[i + 8:i + 8 + n]
    q = 44100
    print(" ".join(str(max(abs(x) for x in struct.unpack("<%dh" % (q // 2), s[k * q:(k + 1) * q])))
                   for k in range(len(s) // q)))
PY
}
{ read -r lowered; read -r unlowered; } < <(peaks "$WORK/lowered.wav" "$WORK/unlowered.wav")
# Quarter seconds whose peak lies in LO..HI.
count() { echo "$1" | tr ' ' '\n' | awk -v lo="$2" -v hi="$3" '$1 >= lo && $1 <= hi' | wc -l; }
check "music at full level before the voice" test "$(echo "$lowered" | awk '{print $1}')" = 8000
check "music lowered for the 2 s of the voice" in_range "$(count "$lowered" 3565 3585)" 7 8
check "music back at full level after the voice" test "$(echo "$lowered" | awk '{print $NF}')" = 8000
check "without the option the music stays" test "$(count "$unlowered" 8000 8000)" = "$(echo "$unlowered" | wc -w)"

# ---- skipping reaches unread text: skip mode ends and the page's voice, silent while skipping,
# is heard after all; with skip-unread on the voice stays silent and skipping goes on ----
cat > "$WORK/skipvoice.txt" <<'S'
<WinClear>
いち<KW>
<WinClear>
<SndPlay voice01,v3000.wav>
に<KW>
<Mov flag_a,1>
<WinClear>
さん<KW>
<Mov flag_a,2>
<KW>
#
S
gs_game "$WORK/skipvoicegame" "$WORK/skipvoice.txt"
for name in stops goes_on; do
  first=""
  [ "$name" = stops ] || first="menu 40113"
  gs_run "$WORK/skipvoicegame" "sv_$name" skipvoice.txt "$first
wait 10
key Control
wait-ms 2000
vars v.txt" "$WORK/sv_$name.wav"
done
{ read -r stops; read -r goes_on; } < <(peaks "$WORK/sv_stops.wav" "$WORK/sv_goes_on.wav")
check "unread page: skipping stops there" test "$(gs_value sv_stops v.txt flag_a)" = 0
check "unread page: its voice is heard" test "$(count "$stops" 7000 8000)" -ge 4
check "skip-unread: skipping goes on" test "$(gs_value sv_goes_on v.txt flag_a)" = 2
check "skip-unread: the voice stays silent" test "$(count "$goes_on" 1 100000)" -eq 0

# ---- read text is skipped, the first unread page stops skipping (read flags of an earlier run) ----
{
  for i in 1 2 3 4 5; do
    echo "<WinClear>"
    echo "ページ$i<KW>"
    echo "<Mov flag_a,$i>"
  done
  echo "<KW>"
  echo "#"
} > "$WORK/read.txt"
gs_game "$WORK/readgame" "$WORK/read.txt"
# The first run reads pages 1 to 3 (a page counts as read once it is shown).
gs_run "$WORK/readgame" first_read read.txt "wait 15
click 400 300
wait 15
click 400 300
wait 15
vars v.txt"
check "first run: at page 3" test "$(gs_value first_read v.txt flag_a)" = 2
printf 'wait 3\nkey Control\nwait 60\nvars v.txt\n' > "$WORK/second_read.in"
mkdir -p "$WORK/second_read"
"$HEADLESS" --headless --dir "$WORK/first_read.game" --start read.txt --input "$WORK/second_read.in" \
  --dump "$WORK/second_read" > /dev/null || echo "the second run ended with status $?" >&2
check "second run: skipping stops at the first unread page" test "$(gs_value second_read v.txt flag_a)" = 3

finish
