#!/usr/bin/env bash
# Runs a program on a display of its own: a 2560 x 1440 Xvfb server started for it alone (the
# server picks a free display number), with Qt's X11 platform and OpenGL required (Xvfb has
# Mesa's software driver only, which the host would otherwise leave to the painter).
set -euo pipefail
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (scripts/setup.sh installs it)"; exit 77; }
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 2560x1440x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$work/xvfb.log"; exit 1; }
  sleep 0.1
done
display=$(head -n1 "$work/display")
[ -n "$display" ] || { echo "Xvfb gave no display"; cat "$work/xvfb.log"; exit 1; }
mkdir -m 700 "$work/runtime"
DISPLAY=":$display" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb MIRASOL_RENDERER=opengl KRV_EXPECT_OPENGL=1 "$@"
