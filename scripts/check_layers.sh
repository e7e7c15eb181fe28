#!/usr/bin/env bash
# Checks the include lines of src/ against the layer table of docs/architecture.md: a file may
# include its own folder and the folders its folder's row names, nothing else. Lines of the
# "Allowed exceptions" list there name single includes that are let through, with the reason.
# Also fails when the table itself has a circle. Prints every offending include.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
doc="$root/docs/architecture.md"
[[ -f $doc ]] || { echo "check_layers: $doc is missing" >&2; exit 2; }

# Table rows look like: | `text/` | what it is for | `graphics/`, `audio/` |
# Exception lines look like: - `src/text/a.cpp` includes `script/b.h`: why
awk -v src="$root/src" '
  function folder_of(path) { sub(/\/.*/, "", path); return path }
  BEGIN { FS = "|" }
  FILENAME ~ /architecture\.md$/ {
    if ($0 ~ /^\| *`[a-z_]+\/` *\|/) {
      f = $2; gsub(/[ `\/]/, "", f)
      known[f] = 1
      n = split($4, parts, ",")
      for (i = 1; i <= n; ++i) {
        p = parts[i]; gsub(/[ `\/]/, "", p)
        if (p != "" && p != "nothing") allowed[f, p] = 1
      }
    } else if ($0 ~ /^- `src\/[^`]+` includes `[^`]+`/) {
      split($0, q, "`")
      exception[q[2] " " q[4]] = 1
    }
    next
  }
  {
    # Input from grep: path:line:#include "x/y.h"
    split($0, c, ":")
    file = c[1]; rel = file; sub("^" src "/", "", rel)
    if (!match($0, /#[ \t]*include[ \t]*"[^"]+"/)) next
    inc = substr($0, RSTART, RLENGTH); sub(/^[^"]*"/, "", inc); sub(/"$/, "", inc)
    from = (rel ~ /\//) ? folder_of(rel) : "app"   # the entry points at the top count as app/
    to = folder_of(inc)
    if (inc !~ /\//) next                          # a header beside the file
    if (!(from in known)) { print "src/" rel ": folder " from "/ is not in the layer table"; bad = 1; next }
    if (!(to in known)) { print "src/" rel ": includes " inc " from a folder not in the layer table"; bad = 1; next }
    if (from == to || ((from, to) in allowed) || (("src/" rel " " inc) in exception)) next
    print "src/" rel ": " from "/ may not include " inc; bad = 1
  }
  END {
    # The table must be free of circles: repeatedly drop folders that include nothing left.
    do {
      changed = 0
      for (f in known) {
        if (done[f]) continue
        ready = 1
        for (g in known) if (g != f && ((f, g) in allowed) && !done[g]) ready = 0
        if (ready) { done[f] = 1; changed = 1 }
      }
    } while (changed)
    for (f in known) if (!done[f]) { print "layer table: " f "/ is part of a circle"; bad = 1 }
    exit bad
  }
' "$doc" <(grep -rn --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/src")
