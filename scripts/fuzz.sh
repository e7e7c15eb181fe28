#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS]: builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs every target for SECONDS (default 60) on
# its corpus, FUZZ_JOBS targets at a time (default 4), then reports executions and findings per
# target. Each target's corpus grows in build-fuzz/corpus/<target>/ from the seeds the main build
# makes (build/fuzz-seeds/); reproducers of findings are kept in build-fuzz/findings/<target>/.
# FUZZ_TARGETS="fuzz_bmp fuzz_sound" runs only those. The exit status is 1 when anything was found.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
jobs=${FUZZ_JOBS:-4}
main_build=${KRV_MAIN_BUILD:-$root/build}
fuzz_build=${KRV_FUZZ_BUILD:-$root/build-fuzz}

# The seeds and the demo's archives come from the main build.
"$root/scripts/build.sh" "$main_build" >/dev/null
cmake -S "$root/tests/fuzz" -B "$fuzz_build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKRV_GAME_DATA="$main_build/game/data" >/dev/null
cmake --build "$fuzz_build"
stamp=$fuzz_build/run.stamp
touch "$stamp"

# Largest input per target: what its file format needs, and no more, so that runs stay fast.
max_len() {
  case $1 in
    fuzz_read_flags) echo 120000 ;;   # a valid file is at least 100004 bytes
    fuzz_save_file) echo 130000 ;;    # a save file is 122548 bytes
    fuzz_movie) echo 262144 ;;
    fuzz_system_data) echo 27000 ;;
    fuzz_sound | fuzz_bmp) echo 65536 ;;
    fuzz_key_value) echo 4096 ;;
    *) echo 16384 ;;
  esac
}

run_one() {
  local target=$1 name=${1#fuzz_}
  local corpus=$fuzz_build/corpus/$name findings=$fuzz_build/findings/$name
  mkdir -p "$corpus" "$findings" "$fuzz_build/logs"
  local seeds=$main_build/fuzz-seeds/$name
  [ -d "$seeds" ] || seeds=
  # Each target gets its own scratch and runtime folders, removed afterwards; in memory where
  # there is a tmpfs, since the targets that read files write every input to one.
  local scratch shm=/dev/shm
  [ -d "$shm" ] && [ -w "$shm" ] || shm=${TMPDIR:-/tmp}
  scratch=$(mktemp -d "$shm/krv-fuzz.XXXXXX")
  (cd "$findings" && TMPDIR=$scratch XDG_RUNTIME_DIR=$scratch \
    ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$root/tests/fuzz/lsan.supp \
    "$fuzz_build/$target" -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=60 \
      -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" $seeds \
      >"$fuzz_build/logs/$name.log" 2>&1) || true
  rm -rf "$scratch"
}
export -f run_one max_len
export root seconds main_build fuzz_build stamp

targets=${FUZZ_TARGETS:-$(cat "$fuzz_build/targets.txt")}
echo "fuzzing $(echo "$targets" | wc -w) targets for ${seconds}s each, $jobs at a time"
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one {}'

found=0
printf '%-14s %14s %8s %9s\n' target executions per-sec findings
for target in $targets; do
  name=${target#fuzz_}
  log=$fuzz_build/logs/$name.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  count=$(find "$fuzz_build/findings/$name" -maxdepth 1 -type f -newer "$stamp" \
            \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  # A run that ended without its statistics died outside libFuzzer's handlers.
  if [ -z "$runs" ]; then runs='?'; rate='?'; count=$((count + 1)); fi
  printf '%-14s %14s %8s %9s\n' "$name" "$runs" "$rate" "$count"
  found=$((found + count))
done
echo "logs in $fuzz_build/logs/, reproducers in $fuzz_build/findings/<target>/"
if [ "$found" -gt 0 ]; then
  echo "fuzz: $found finding(s)"
  exit 1
fi
