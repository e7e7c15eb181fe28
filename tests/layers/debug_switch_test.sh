#!/usr/bin/env bash
# debug_switch_test.sh SRC FILE: KRV_DEBUG_CONFIG is read in FILE only, so that the debug
# configuration's programs of the main build (built from the same objects, FILE compiled for the
# debug configuration) are the programs a -DKRV_DEBUG_CONFIG=ON build makes.
set -uo pipefail
src=${1:?the source folder}
file=${2:?the one file that reads the switch}
grep -q 'KRV_DEBUG_CONFIG' "$file" || { echo "FAIL: $file does not read KRV_DEBUG_CONFIG"; exit 1; }
others=$(grep -rl --include='*.cpp' --include='*.h' 'KRV_DEBUG_CONFIG' "$src" | grep -vxF "$file")
if [ -n "$others" ]; then
  echo "FAIL: KRV_DEBUG_CONFIG is read outside $file (the debug-config programs would miss it):"
  echo "$others"
  exit 1
fi
echo "KRV_DEBUG_CONFIG read in $(basename "$file") only"
