#!/bin/bash
# The bench node count is the search's signature: every commit that changes it says
# "Bench: <nodes>" in its message. Fails when build/mavo's bench differs from the newest such
# line in the history, printing both numbers. Usage: tools/check_bench.sh [engine]
set -euo pipefail
cd "$(dirname "$0")/.."
engine=${1:-build/mavo}
[ -x "$engine" ] || { echo "check_bench: $engine is missing; build first"; exit 2; }
# awk reads the whole history: a reader that stops at the first match breaks the pipe.
expected=$(git log --format=%B | awk 'n == "" && match($0, /^Bench: [0-9]+/) {n = substr($0, 8, RLENGTH - 7)} END {print n}')
[ -n "$expected" ] || { echo "check_bench: no 'Bench: <nodes>' line in the history"; exit 1; }
line=$(python3 tools/bench.py "$engine") || { echo "check_bench: the engine printed no bench line"; exit 1; }
nodes=$(echo "$line" | grep -oE '[0-9]+ nodes' | grep -oE '[0-9]+') || nodes="(none)"
if [ "$nodes" != "$expected" ]; then
    echo "check_bench: bench gives $nodes nodes, the newest 'Bench:' line in the history says $expected"
    exit 1
fi
echo "check_bench: $nodes nodes, as the history says"
