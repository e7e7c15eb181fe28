#!/usr/bin/env bash
# The layer check on small trees of its own: it passes a clean tree and names every include
# that breaks the table, honours an exception line, and refuses a table with a circle.
set -uo pipefail
check=${KRV_SOURCE_DIR:?}/scripts/check_layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

make_tree() {  # make_tree <table rows...>; writes docs/architecture.md and a small src/
  rm -rf "$work/tree" && mkdir -p "$work/tree/docs" "$work/tree/src/low" "$work/tree/src/high/sub"
  { echo "| Folder | For | May include |"; echo "|---|---|---|"; printf '%s\n' "$@"; } >"$work/tree/docs/architecture.md"
  printf '#pragma once\n' >"$work/tree/src/low/a.h"
  printf '#include "low/a.h"\n#include "high/b.h"\n#include <vector>\n' >"$work/tree/src/high/b.h"
  printf '#include "high/b.h"\n#include  "low/a.h"\n' >"$work/tree/src/high/sub/c.cpp"
  printf '#include "high/b.h"\n' >"$work/tree/src/main_x.cpp"
}
run() { out=$("$check" "$work/tree" 2>&1); rc=$?; }

make_tree '| `low/` | l | nothing |' '| `high/` | h | `low/` |' '| `app/` | a | `high/`, `low/` |'
run
[[ $rc -eq 0 ]] || fail "a clean tree is refused: $out"

printf '#include "high/b.h"\n' >>"$work/tree/src/low/a.h"
printf '# include "app/x.h"\n' >>"$work/tree/src/high/sub/c.cpp"
run
[[ $rc -ne 0 ]] || fail "upward includes pass"
grep -q 'src/low/a.h: low/ may not include high/b.h' <<<"$out" || fail "upward include not named: $out"
grep -q 'src/high/sub/c.cpp: high/ may not include app/x.h' <<<"$out" || fail "include in a sub-folder not named: $out"

printf -- '- `src/low/a.h` includes `high/b.h`: kept for now\n- `src/high/sub/c.cpp` includes `app/x.h`: kept\n' \
  >>"$work/tree/docs/architecture.md"
run
[[ $rc -eq 0 ]] || fail "exception lines are not honoured: $out"

make_tree '| `low/` | l | nothing |' '| `high/` | h | `low/` |'
run
[[ $rc -ne 0 ]] && grep -q 'folder app/ is not in the layer table' <<<"$out" || fail "entry point outside the table passes: $out"

make_tree '| `low/` | l | `high/` |' '| `high/` | h | `low/` |' '| `app/` | a | `high/` |'
run
[[ $rc -ne 0 ]] && grep -q 'is part of a circle' <<<"$out" || fail "a table with a circle passes: $out"

make_tree '| `low/` | l | nothing |' '| `high/` | h | `low/` |' '| `app/` | a | `high/`, `low/` |'
printf '#include "other/z.h"\n' >"$work/tree/src/low/a.h"
run
[[ $rc -ne 0 ]] && grep -q 'from a folder not in the layer table' <<<"$out" || fail "include of an unknown folder passes: $out"

# And the project itself keeps its table.
out=$("$check" "$KRV_SOURCE_DIR" 2>&1) || fail "src/ breaks docs/architecture.md:"$'\n'"$out"

[[ $failures -eq 0 ]] && echo "layer check: all cases pass"
exit $((failures > 0))
