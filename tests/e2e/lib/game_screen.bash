# Helpers of the game-screen tests: fixture pictures and sounds written by python, a fixture game
# with the variables the scripts observe, and runs of one story from --start.
# Needs common.bash first.

# gs_bmps DIR "NAME BITS W H SPEC..."...: BMPs written into DIR in one go (each python start
# costs a noticeable part of a second). BITS is 32 (with an alpha plane) or 24; each SPEC
# "x,y,w,h,r,g,b[,a]" fills a rectangle (alpha 255 when left out) over a black opaque picture.
gs_bmps() {
  python3 - "$@" <<'PY'
import os, struct, sys
def write(path, bits, w, h, specs):
    size = bits // 8
    stride = (w * size + 3) & ~3
    black = bytes((0, 0, 0, 255)[:size])
    rows = [bytearray(black * w + bytes(stride - w * size)) for _ in range(h)]
    for spec in specs:
        v = [int(t) for t in spec.split(",")]
        x, y, rw, rh, r, g, b = v[:7]
        a = v[7] if len(v) > 7 else 255
        x0, x1 = max(0, x), min(w, x + rw)
        if x1 <= x0:
            continue
        fill = bytes((b, g, r, a)[:size]) * (x1 - x0)
        for yy in range(max(0, y), min(h, y + rh)):
            rows[yy][x0 * size:x1 * size] = fill
    data = b"".join(bytes(rows[yy]) for yy in range(h - 1, -1, -1))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(data), 2835, 2835, 0, 0)
    open(path, "wb").write(header + info + data)
folder = sys.argv[1]
for picture in sys.argv[2:]:
    name, bits, w, h, *specs = picture.split()
    write(os.path.join(folder, name), int(bits), int(w), int(h), specs)
PY
}

# gs_wav FILE MS: a 44100 Hz 16-bit stereo PCM tone (441 Hz) of MS milliseconds.
gs_wav() {
  python3 - "$@" <<'PY'
import math, struct, sys
path, ms = sys.argv[1], int(sys.argv[2])
n = 44100 * ms // 1000
period = b"".join(struct.pack("<hh", s, s) for s in (int(8000 * math.sin(2 * math.pi * i / 100)) for i in range(100)))
body = (period * (n // 100 + 1))[:n * 4]
fmt = struct.pack("<HHIIHH", 1, 2, 44100, 44100 * 4, 4, 16)
out = b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(body)) + b"WAVE"
out += b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(body)) + body
open(path, "wb").write(out)
PY
}

# The pictures every fixture game of these tests carries, in $GS_PICT:
# - WIN_PARTS.BMP: the system-button strip at y 200 (normal row: dark blue 0,0,128; lit row at
#   y 216: yellow 255,255,0), the three 24 × 24 wait-mark frames at (400, 200), (424, 200) and
#   (448, 200) in red, green and white, everything else transparent;
# - NAMECHIP.BMP: one plate cell at (0, 0), 56 × 32, magenta;
# - mask.bmp: an 800 × 600 choice mask, left half red, right half blue, a white bar y 500–599;
# - sel3_mask.bmp: three bands (red 194–233, blue 246–285, yellow 295–334);
# - hit.BMP: the 800 × 40 hover strip, green with alpha 255.
gs_pictures() {
  GS_PICT="$WORK/gs_pict"
  mkdir -p "$GS_PICT"
  gs_bmps "$GS_PICT" \
    "WIN_PARTS.BMP 32 480 240 0,0,480,240,0,0,0,0 0,200,400,16,0,0,128 0,216,400,16,255,255,0 400,200,24,24,255,0,0 424,200,24,24,0,255,0 448,200,24,24,255,255,255" \
    "NAMECHIP.BMP 32 56 32 0,0,56,32,255,0,255" \
    "mask.bmp 24 800 600 0,0,400,500,255,0,0 400,0,400,500,0,0,255 0,500,800,100,255,255,255" \
    "sel3_mask.bmp 24 800 600 0,194,800,40,255,0,0 0,246,800,40,0,0,255 0,295,800,40,255,255,0" \
    "hit.BMP 32 800 40 0,0,800,40,0,255,0"
}

# gs_game DIR SCRIPT.txt...: a fixture game with the pictures above, the variables the tests
# observe, two speakers and the given scripts. Voice.arc holds $WORK/gs_voice/* when present.
gs_game() {
  local dir=$1
  shift
  [ -n "${GS_PICT:-}" ] || gs_pictures
  local tables="$WORK/gs_tables"
  mkdir -p "$tables"
  printf 'name,initial,min,max\r\nflag_a,0,0,100\r\nbranch,0,0,100\r\nt,0,0,1000000\r\nt2,0,0,1000000\r\nt3,0,0,1000000\r\nt4,0,0,1000000\r\ng_scene_mode,0,0,2\r\ng_scene_no,0,0,100\r\n' > "$tables/num.csv"
  printf '赤,緑,青,名前,\r\n255,200,100,ヒナタ,\r\n150,200,255,ミナト,\r\n' > "$tables/name.csv"
  printf 'ヒナタ,0,0\r\nミナト,0,0\r\n' > "$tables/name_plate.csv"
  make_game "$dir" "$tables/num.csv" "$tables/name.csv" "$tables/name_plate.csv" "$GS_PICT"/* "$@"
  if [ -d "$WORK/gs_voice" ]; then
    "$KRVARC" pack "$dir/Voice.arc" "$WORK/gs_voice" >/dev/null
  fi
}

# gs_run GAME NAME START INPUT-TEXT [WAV]: plays START with the input (one command a line) in a
# fresh copy of GAME (the settings and read flags a run saves do not reach the next one) and
# dumps into $WORK/NAME; standard output goes to $WORK/NAME.out. With WAV the mixed sound is
# written there.
gs_run() {
  local game=$1 name=$2 start=$3 input=$4
  local -a audio=()
  [ -z "${5:-}" ] || audio=(--audio-out "$5")
  rm -rf "$WORK/$name" "$WORK/$name.game"
  mkdir -p "$WORK/$name"
  cp -r "$game" "$WORK/$name.game"
  printf '%s\n' "$input" > "$WORK/$name.in"
  local status=0
  "$HEADLESS" --headless --dir "$WORK/$name.game" --start "$start" --input "$WORK/$name.in" --dump "$WORK/$name" \
    "${audio[@]}" > "$WORK/$name.out" 2> "$WORK/$name.err" || status=$?
  # A failed run shows up in the checks of what it should have dumped.
  [ "$status" -eq 0 ] || echo "run $name ended with status $status" >&2
}

# gs_value NAME FILE VAR: a variable from the dump FILE of run NAME.
gs_value() { { grep "^$3=" "$WORK/$1/$2" 2>/dev/null || true; } | cut -d= -f2; }

# gs_probe PNG "X Y W H"... [PNG "X Y W H"...]...: for each region of the headless shots, one line
# "R G B BRIGHT": the mean colour and the number of pixels whose three channels are all above 230.
# One python run serves many shots (each start costs a noticeable part of a second). Rows are
# unfiltered only as far as the regions need, the common filters a whole row at a time.
gs_probe() {
  python3 - "$(dirname "${BASH_SOURCE[0]}")" "$@" <<'PY'
import sys

sys.path.insert(0, sys.argv.pop(1))
from png_rows import read_png

BRIGHT = bytes(1 if v > 230 else 0 for v in range(256))

def probe(path, regions):
    width, _, rows = read_png(path, max(y + h for _, y, _, h in regions) - 1)
    for x, y, w, h in regions:
        n, sums, bright = 0, [0, 0, 0], 0
        for line in rows[y:y + h]:
            seg = line[3 * x:3 * min(x + w, width)]
            sums[0] += sum(seg[0::3]); sums[1] += sum(seg[1::3]); sums[2] += sum(seg[2::3])
            n += len(seg) // 3
            t = seg.translate(BRIGHT)  # 1 for a channel above 230
            lit = int.from_bytes(t[0::3], "little") & int.from_bytes(t[1::3], "little") & int.from_bytes(t[2::3], "little")
            bright += bin(lit).count("1")
        n = max(n, 1)
        print(sums[0] // n, sums[1] // n, sums[2] // n, bright)

jobs = []
for arg in sys.argv[1:]:
    if arg.endswith(".png"):
        jobs.append((arg, []))
    else:
        jobs[-1][1].append(tuple(int(v) for v in arg.split()))
for path, regions in jobs:
    if regions:
        probe(path, regions)
PY
}

# Measurements queued by name and taken in one python run:
#   gs_measure NAME PNG X Y W H ... gs_measure_all; then "$(gs_m NAME)" is "R G B BRIGHT",
#   "$(gs_rgb NAME)" is "R G B" and "$(gs_lit NAME)" is BRIGHT (empty when the shot is missing).
GS_NAMES=()
GS_ARGS=()
declare -gA GS_M=()
gs_measure() {
  GS_NAMES+=("$1")
  GS_ARGS+=("$2" "$3 $4 $5 $6")
}
gs_measure_all() {
  local -a present=() names=()
  local i
  for i in "${!GS_NAMES[@]}"; do
    if [ -s "${GS_ARGS[2 * i]}" ]; then
      present+=("${GS_ARGS[2 * i]}" "${GS_ARGS[2 * i + 1]}")
      names+=("${GS_NAMES[i]}")
    fi
  done
  local -a lines=()
  [ "${#present[@]}" -eq 0 ] || mapfile -t lines < <(gs_probe "${present[@]}")
  for i in "${!names[@]}"; do GS_M[${names[i]}]=${lines[i]:-}; done
  GS_NAMES=()
  GS_ARGS=()
}
gs_m() { echo "${GS_M[$1]:-}"; }
gs_rgb() { echo "${GS_M[$1]:-}" | awk '{print $1, $2, $3}'; }
gs_lit() { echo "${GS_M[$1]:-}" | awk '{print $4}'; }

# in_range V LO HI
in_range() { [ -n "$1" ] && [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]; }

# gs_choice_scripts: the two choice scripts of the input tests, written into $WORK.
# - text.txt: a page, then a text choice of records 0, 1 and 3 (branch 10, 11 or 13), then a last
#   page. The text layer is at (46, 432), so the lines' rectangles lie at y 441–462, 471–492 and
#   501–522 on the screen, from x 46 to 498 (a short text still reaches x 452 of the layer).
# - picture.txt: a page, then a picture choice on mask.bmp (left half branch 1, right half 2),
#   then a last page.
gs_choice_scripts() {
  cat > "$WORK/text.txt" <<'S'
<WinClear>
えらんでください<KW>
<SltAdd 0,c0,ひとつめ>
<SltAdd 1,c1,ふたつめ>
<SltAdd 3,c3,よっつめ>
<SltRun>
[c0]
<Mov branch,10>
<Jump done>
[c1]
<Mov branch,11>
<Jump done>
[c3]
<Mov branch,13>
[done]
<SltDel all>
<WinClear>
あと<KW>
#
S
  cat > "$WORK/picture.txt" <<'S'
<WinClear>
えらぶ<KW>
<SltMaskSet mask.bmp>
<SltMaskAdd 0,left,255,0,0>
<SltMaskAdd 1,right,0,0,255>
<SltMaskRun>
[left]
<Mov branch,1>
<Jump done>
[right]
<Mov branch,2>
[done]
<SltMaskDel all>
<KW>
#
S
}
