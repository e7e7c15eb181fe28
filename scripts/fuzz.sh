#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS]: builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and fuzzes every target at once for SECONDS
# (default 60) on its corpus, then reports executions and findings per target and per parser
# family. FUZZ_JOBS (default: every core) is the number of fuzzing processes: each target has at
# least one, and the cores left over go to the slower targets (see need below), as more processes
# on the target's one shared corpus. With fewer cores than targets every target still runs,
# sharing the cores, so a run always ends after about SECONDS.
# Each target's corpus grows in build-fuzz/corpus/<target>/ from the seeds the main build makes
# (build/fuzz-seeds/); reproducers of findings are kept in build-fuzz/findings/<target>/, logs in
# build-fuzz/logs/<target>.<worker>.log. FUZZ_TARGETS="fuzz_bmp fuzz_sound" runs only those.
# The exit status is 1 when anything was found.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
main_build=${KRV_MAIN_BUILD:-$root/build}
fuzz_build=${KRV_FUZZ_BUILD:-$root/build-fuzz}

# The seeds and the demo's archives come from the main build.
"$root/scripts/build.sh" "$main_build" >/dev/null
# Optimised, with line tables only: the reports name files and lines as with -g, and the build
# has no full debug information to make.
cmake -S "$root/tests/fuzz" -B "$fuzz_build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
  -DKRV_GAME_DATA="$main_build/game/data" >/dev/null
cmake --build "$fuzz_build"
stamp=$fuzz_build/run.stamp
touch "$stamp"

# Largest input per target: what its file format needs, and no more, so that runs stay fast.
max_len() {
  case $1 in
    fuzz_read_flags) echo 120000 ;;   # a valid file is at least 100004 bytes
    fuzz_save_file) echo 130000 ;;    # a save file is 122548 bytes
    fuzz_movie | fuzz_mpeg) echo 262144 ;;
    fuzz_system_data) echo 27000 ;;
    fuzz_sound | fuzz_bmp) echo 65536 ;;
    fuzz_sound_open) echo 65536 ;;
    # The parsers' own functions reach the same edges with 4 kB as with 16 kB (what 16 kB adds is
    # the growth of the label index's hash table), at 2.4 times the speed; fuzz_script keeps 16 kB.
    fuzz_script_parse) echo 4096 ;;
    fuzz_key_value) echo 4096 ;;
    *) echo 16384 ;;
  esac
}

# The parser family a target counts for.
family() {
  case $1 in
    fuzz_archive | fuzz_lzss) echo archives ;;
    fuzz_bmp) echo BMP ;;
    fuzz_row_tables) echo row-tables ;;
    fuzz_key_value) echo key-value ;;
    fuzz_script | fuzz_game_run) echo scripts ;;
    fuzz_script_parse) echo scripts ;;
    fuzz_read_flags) echo kidoku.dat ;;
    fuzz_system_data) echo system.dat ;;
    fuzz_sound) echo sound ;;
    fuzz_sound_open) echo sound ;;
    fuzz_save_file) echo save-files ;;
    fuzz_movie | fuzz_mpeg) echo movies ;;
    *) echo "${1#fuzz_}" ;;
  esac
}

# Processes a target needs for its family to reach 10^7 executions in a 600 s run, from the rate
# of one process on one pinned core (docs/reliability.md). The cores beyond one per target go
# first to the targets that need the fewest more, so that as many families as the machine allows
# reach the mark; what is left then goes to the slowest. The deep targets keep one process each:
# the archives' total comes mostly from archive, the scripts' from script_parse and the sound's
# from sound_open (script and sound run a few hundred inputs a second, game_run one or two).
need() {
  case $1 in
    fuzz_movie) echo 14 ;;
    fuzz_save_file) echo 6 ;;
    fuzz_row_tables) echo 5 ;;
    fuzz_read_flags) echo 4 ;;
    fuzz_key_value) echo 3 ;;
    fuzz_script_parse) echo 3 ;;
    fuzz_archive | fuzz_bmp | fuzz_system_data) echo 2 ;;
    *) echo 1 ;;
  esac
}

# Targets that take their seeds from another target's: the same files, read by less of the code.
# They also start from that target's grown corpus (read once at the start; what they find goes
# into their own).
seed_source() {
  case $1 in
    script_parse) echo script ;;
    sound_open) echo sound ;;
    *) echo "$1" ;;
  esac
}

run_one() {
  local target=$1 worker=$2 name=${1#fuzz_}
  local corpus=$fuzz_build/corpus/$name findings=$fuzz_build/findings/$name
  local from seeds
  from=$(seed_source "$name")
  seeds=$main_build/fuzz-seeds/$from
  [ -d "$seeds" ] || seeds=
  [ "$from" = "$name" ] || [ ! -d "$fuzz_build/corpus/$from" ] || seeds="$seeds $fuzz_build/corpus/$from"
  # Each process gets its own scratch and runtime folders, removed afterwards; in memory where
  # there is a tmpfs, since the targets that read files write every input to one.
  local scratch shm=/dev/shm
  [ -d "$shm" ] && [ -w "$shm" ] || shm=${TMPDIR:-/tmp}
  scratch=$(mktemp -d "$shm/krv-fuzz.XXXXXX")
  # The allocation and free stacks that a report shows are kept 8 frames deep instead of 30: the
  # run only has to find and keep the reproducer, and replaying it (build-fuzz/fuzz_<target>
  # FILE, default options) gives the whole stacks. Every allocation records its stack, so this
  # pays in the allocation-heavy targets (a fifth more runs of the movie target).
  (cd "$findings" && TMPDIR=$scratch XDG_RUNTIME_DIR=$scratch \
    ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:malloc_context_size=8 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$root/tests/fuzz/lsan.supp \
    "$fuzz_build/$target" -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=60 \
      -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" $seeds \
      >"$fuzz_build/logs/$name.$worker.log" 2>&1) || true
  rm -rf "$scratch"
}
export -f run_one max_len seed_source
export root seconds main_build fuzz_build stamp

targets=${FUZZ_TARGETS:-$(cat "$fuzz_build/targets.txt")}
count=$(echo "$targets" | wc -w)

# Processes per target: one each, then the spare cores, fewest needed first.
declare -A workers
spare=$((jobs > count ? jobs - count : 0))
for target in $targets; do workers[$target]=1; done
by_need=$(for t in $targets; do echo "$(need "$t") $t"; done | sort -n | awk '$1 > 1 {print $2}')
for target in $by_need; do
  while [ "$spare" -gt 0 ] && [ "${workers[$target]}" -lt "$(need "$target")" ]; do
    workers[$target]=$((workers[$target] + 1))
    spare=$((spare - 1))
  done
done
slowest=$(echo "$by_need" | tac)
while [ "$spare" -gt 0 ] && [ -n "$slowest" ]; do
  for target in $slowest; do
    [ "$spare" -gt 0 ] || break
    workers[$target]=$((workers[$target] + 1))
    spare=$((spare - 1))
  done
done

mkdir -p "$fuzz_build/logs"
rm -f "$fuzz_build"/logs/*.log
plan=()
for target in $targets; do
  mkdir -p "$fuzz_build/corpus/${target#fuzz_}" "$fuzz_build/findings/${target#fuzz_}"
  for ((w = 1; w <= workers[$target]; ++w)); do plan+=("$target $w"); done
done
echo "fuzzing $count targets for ${seconds}s in ${#plan[@]} processes ($jobs cores)"
printf '%s\n' "${plan[@]}" | xargs -P "${#plan[@]}" -L 1 bash -c 'run_one "$0" "$1"'

found=0
declare -A family_runs
families=()
printf '%-14s %-12s %7s %14s %9s %9s\n' target family workers executions per-sec findings
for target in $targets; do
  name=${target#fuzz_}
  runs=0 rate=0 lost=0
  for ((w = 1; w <= workers[$target]; ++w)); do
    log=$fuzz_build/logs/$name.$w.log
    r=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    s=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    # A process that ended without its statistics died outside libFuzzer's handlers.
    if [ -z "$r" ]; then lost=$((lost + 1)); continue; fi
    runs=$((runs + r))
    rate=$((rate + s))
  done
  here=$((lost + $(find "$fuzz_build/findings/$name" -maxdepth 1 -type f -newer "$stamp" \
            \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)))
  fam=$(family "$target")
  [ -n "${family_runs[$fam]+set}" ] || { families+=("$fam"); family_runs[$fam]=0; }
  family_runs[$fam]=$((family_runs[$fam] + runs))
  printf '%-14s %-12s %7s %14s %9s %9s\n' "$name" "$fam" "${workers[$target]}" "$runs" "$rate" "$here"
  found=$((found + here))
done
echo
printf '%-12s %14s  %s\n' family executions '10^7 reached'
for fam in "${families[@]}"; do
  reached=no
  [ "${family_runs[$fam]}" -ge 10000000 ] && reached=yes
  printf '%-12s %14s  %s\n' "$fam" "${family_runs[$fam]}" "$reached"
done
echo "logs in $fuzz_build/logs/, reproducers in $fuzz_build/findings/<target>/"
if [ "$found" -gt 0 ]; then
  echo "fuzz: $found finding(s)"
  exit 1
fi
