#!/usr/bin/env bash
# The parallel search under ThreadSanitizer: a build with -fsanitize=thread plays scripted
# sessions at four threads (stop, ponderhit, MultiPV, a node limit, quit during a search,
# under UCI and xboard) and fails on any race the sanitizer reports. The table's entries are
# read and written as relaxed atomics, so the sanitizer is quiet about them too.
# Usage: tools/tsan_check.sh [BUILD_DIR]   (default build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tsan}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAVO_PGO=OFF -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$build" -j "$(nproc)" --target mavo >/dev/null
export TSAN_OPTIONS="halt_on_error=1 exitcode=66"

# Lines with a pause before each: "+N" waits N tenths of a second.
session() {
  local line
  for line in "$@"; do
    if [[ $line == +* ]]; then sleep "$(awk "BEGIN { print ${line#+} / 10 }")"; else printf '%s\n' "$line"; fi
  done
}

check() {
  local name=$1 expect=$2
  shift 2
  local out err status=0
  out=$(mktemp) err=$(mktemp)
  session "$@" | timeout 120 "$build/mavo" >"$out" 2>"$err" || status=$?
  if [ "$status" != 0 ] || grep -q ThreadSanitizer "$err" || [ "$(grep -c "$expect" "$out")" = 0 ]; then
    echo "tsan_check: $name failed (status $status)"
    head -60 "$err"
    exit 1
  fi
  echo "tsan_check: $name: $(grep -c "$expect" "$out") x $expect, no race"
  rm -f "$out" "$err"
}

check uci bestmove uci "setoption name Threads value 4" isready "position startpos" "go depth 8" +30 \
  "go infinite" +10 stop "setoption name MultiPV value 3" "position startpos moves e2e4" \
  "go ponder wtime 3000 btime 3000" +10 ponderhit +30 "setoption name MultiPV value 1" "go nodes 50000" +20 \
  "setoption name Threads value 2" "go infinite" +5 quit
check xboard '^move ' xboard "protover 2" "cores 4" new "st 1" post go +25 "cores 3" "usermove e7e5" +25 \
  analyze +10 exit +2 quit
