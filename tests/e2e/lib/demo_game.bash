# Helpers of the tests that play the demo game itself. Needs common.bash first.
# DEMO_DATA: the archives of this build, or those named by KRV_GAME_DATA (the sanitizer build
# plays the archives of the normal build). Without them the test has nothing to play and passes.
DEMO_DATA="${KRV_GAME_DATA:-$KRV_BUILD_DIR/game/data}"
if [ ! -e "$DEMO_DATA/Script.arc" ]; then
  echo "the demo game's archives are not built; nothing to play"
  exit 0
fi

# demo_copy DIR: the demo game (its archives and movies) in DIR, a folder of its own, so that
# what a run keeps in sys/ and save/ stays with that run.
demo_copy() {
  mkdir -p "$1"
  cp "$DEMO_DATA"/*.arc "$1/"
  [ ! -d "$DEMO_DATA/Movie" ] || cp -r "$DEMO_DATA/Movie" "$1/"
}

# stats PNG [X Y W H]: the facts png_stats.py prints of a shot (or a region of it): "mean R G B",
# "distinct N" and "bright N".
stats() { python3 "$(dirname "${BASH_SOURCE[0]}")/png_stats.py" "$@"; }
