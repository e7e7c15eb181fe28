# Helpers of the transition, effect and weather plays: the fixture pictures, a fixture game,
# and questions about the dumped frames. Needs common.bash first.

FX_LIB="$(dirname "${BASH_SOURCE[0]}")"

# The colours of fx_pict.py, as "R,G,B".
FX_A=200,40,40
FX_B=40,40,200
FX_C=220,220,40
FX_D=40,200,200
FX_E=230,120,230

# fx_game DIR SCRIPT... : a fixture game with the pictures of fx_pict.py, the variable fx_done
# and the given scripts and tables (a file named like a start-up table replaces it).
fx_game() {
  local dir=$1
  shift
  local pict="$WORK/fx_pict" tables="$WORK/fx_tables"
  if [ ! -d "$pict" ]; then
    mkdir -p "$pict"
    python3 "$FX_LIB/fx_pict.py" "$pict"
  fi
  mkdir -p "$tables"
  printf 'name,initial,min,max\r\nfx_done,0,0,100\r\n' > "$tables/num.csv"
  make_game "$dir" "$tables/num.csv" "$pict"/*.bmp "$@"
}

# fx_play GAME NAME START INPUT-FILE: plays START on the headless host with the input; the
# shots land in $WORK/NAME, standard output in $WORK/NAME.out, the exit status in
# $WORK/NAME.status.
fx_play() {
  local game=$1 name=$2 start=$3 input=$4 status=0
  rm -rf "${WORK:?}/$name"
  mkdir -p "$WORK/$name"
  "$HEADLESS" --headless --dir "$game" --start "$start" --input "$input" --dump "$WORK/$name" \
    > "$WORK/$name.out" 2> "$WORK/$name.err" || status=$?
  echo "$status" > "$WORK/$name.status"
}

# Frames are read by one python process for all checks of a test (a process start costs more
# than reading a frame): fx_checks FN runs FN twice, first collecting every fx_get question
# (checks do not count in that pass), then with the answers.
# fx_get PNG QUERY: the answer of fx_png.py to QUERY about PNG.
fx_get() {
  local key="$1|$2"
  if [ "${FX_PASS:-}" = ask ]; then
    printf '%s\n' "$key" >> "$WORK/fx_queries"
    echo 0
  else
    echo "${FX_ANS[$key]-unanswered}"
  fi
}
fx_flat() { fx_get "$1" "flat:$2"; }
# fx_sum N...: the sum of whole numbers, "not a number" when one is not.
fx_sum() { awk 'BEGIN { s = 0; for (i = 1; i < ARGC; i++) { if (ARGV[i] !~ /^[0-9]+$/) { print "not a number"; exit } s += ARGV[i] } print s }' "$@"; }

fx_checks() {
  local p=$passed f=$failed
  FX_PASS=ask
  : > "$WORK/fx_queries"
  "$1" 2> /dev/null
  passed=$p failed=$f
  declare -gA FX_ANS=()
  local key value
  while IFS=$'\t' read -r key value; do
    FX_ANS["$key"]=$value
  done < <(sort -u "$WORK/fx_queries" | python3 "$FX_LIB/fx_png.py" --batch)
  FX_PASS=check
  "$1"
}

# fx_is COLOUR VALUE: prints what was seen when a check fails, to make failures readable.
fx_is() {
  if [ "$1" = "$2" ]; then return 0; fi
  echo "  expected $1, seen $2" >&2
  return 1
}

# fx_in_range V LO HI
fx_in_range() {
  if [[ $1 =~ ^-?[0-9]+$ ]] && [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]; then return 0; fi
  echo "  expected $2..$3, seen ${1:-nothing}" >&2
  return 1
}
