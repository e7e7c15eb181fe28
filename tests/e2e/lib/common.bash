# Shared helpers of the end-to-end tests: each test runs the real application on the headless
# host in a game folder of its own, with its own lock folder so that tests can run in parallel.
set -euo pipefail

: "${KRV_BUILD_DIR:?the build folder}"
HEADLESS="$KRV_BUILD_DIR/mirasol-headless"
WINDOWED="$KRV_BUILD_DIR/mirasol"
KRVARC="$KRV_BUILD_DIR/tools/krvarc"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_RUNTIME_DIR="$WORK/run"
export XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

passed=0
failed=0

check() {  # check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name" >&2
  fi
}

contains() { grep -qF -- "$2" "$1"; }
lacks() { ! grep -qF -- "$2" "$1"; }

finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
