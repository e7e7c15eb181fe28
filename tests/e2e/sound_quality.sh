#!/usr/bin/env bash
# The mixed sound of the real application on the headless host, measured with sox: a tone in a
# sound at another rate than the device's comes out at its level, with no image or alias of it
# above −70 dB.
source "$(dirname "$0")/lib/common.bash"

# tone WAV RATE HZ: two seconds of a mono 16-bit tone at half of full scale.
tone() {
  python3 - "$@" <<'PY'
import math, struct, sys
path, rate, hz = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
body = b"".join(struct.pack("<h", round(16000 * math.sin(2 * math.pi * hz * i / rate))) for i in range(2 * rate))
fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
open(path, "wb").write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(body)) + b"WAVE" + b"fmt "
                       + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(body)) + body)
PY
}

# band_rms WAV LOW HIGH: the RMS of the left channel from 0.5 s to 1.2 s within LOW–HIGH Hz.
band_rms() {
  sox "$1" -n remix 1 sinc "$2-$3" trim 0.5 0.7 stat 2>&1 | awk '/^RMS +amplitude/ {print $3}'
}
# below TONE OTHER: how many dB OTHER lies below TONE (999 for nothing at all).
below() { awk -v t="$1" -v o="$2" 'BEGIN { if (o <= 0) print 999; else printf "%.1f\n", 20 * log(t / o) / log(10) }'; }
at_least() { awk -v v="$1" -v m="$2" 'BEGIN { exit !(v >= m) }'; }

# name | rate | tone | band of its image or alias
while IFS='|' read -r name rate hz low high; do
  tone "$WORK/$name.wav" "$rate" "$hz"
  printf '<SndPlay se01,%s.wav>\r\n<KW>\r\n' "$name" > "$WORK/$name.txt"
  cp "$WORK/$name.txt" "$WORK/main.txt"
  make_game "$WORK/$name" "$WORK/main.txt" "$WORK/$name.wav"
  printf 'wait-ms 1500\nquit\n' > "$WORK/$name.in"
  "$HEADLESS" --headless --dir "$WORK/$name" --start main.txt --input "$WORK/$name.in" --audio-out "$WORK/$name.out.wav" > /dev/null
  level=$(band_rms "$WORK/$name.out.wav" "$((${hz%.*} - 1000))" "$((${hz%.*} + 1000))")
  other=$(band_rms "$WORK/$name.out.wav" "$low" "$high")
  echo "$name: tone RMS $level, its image or alias $(below "$level" "$other") dB below it"
  # Half of full scale is an RMS of 0.3452 (16000 / 32768 / √2).
  check "$name: the tone keeps its level" at_least "$level" 0.34
  check "$name: no image or alias above -70 dB" at_least "$(below "$level" "$other")" 70
done <<'CASES'
voice22050|22050|9000|12550|13550
music48000|48000|15000|10600|11600
CASES
finish
