# Sourced by the benchmarks that run the demo game.

# bench_need_demo BUILD PROGRAM: ends the benchmark unless BUILD holds PROGRAM and the demo's
# archives.
bench_need_demo() {
  [ -x "$1/$2" ] && [ -e "$1/game/data/Script.arc" ] || { echo "no $2 or demo archives in $1" >&2; exit 1; }
}

# bench_private_home WORK: runtime, settings and data folders of the run's own under WORK, so that
# another copy's single-instance lock, settings or saves never reach it.
bench_private_home() {
  export XDG_RUNTIME_DIR="$1/run" XDG_CONFIG_HOME="$1/config" XDG_DATA_HOME="$1/data"
  mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
}
