#!/bin/bash
# The bench node count is the search's signature, and every commit says it: the message of
# each commit, merge commits included, has a line "Bench: <nodes>" with its engine's count,
# also when the count did not change (OpenBench reads the count from the newest commit's
# message). Fails when HEAD's own message has no such line, or when build/mavo's bench
# differs from it, printing both numbers. Usage: tools/check_bench.sh [engine]
set -euo pipefail
cd "$(dirname "$0")/.."
engine=${1:-build/mavo}
[ -x "$engine" ] || { echo "check_bench: $engine is missing; build first"; exit 2; }
commit=$(git rev-parse --short HEAD)
# The last such line of HEAD's message, and only of HEAD's.
expected=$(git log -1 --format=%B HEAD | awk 'match($0, /^Bench: [0-9]+/) {n = substr($0, 8, RLENGTH - 7)} END {print n}')
[ -n "$expected" ] || { echo "check_bench: the message of $commit (HEAD) has no 'Bench: <nodes>' line"; exit 1; }
line=$(python3 tools/bench.py "$engine") || { echo "check_bench: the engine printed no bench line"; exit 1; }
nodes=$(echo "$line" | grep -oE '[0-9]+ nodes' | grep -oE '[0-9]+') || nodes="(none)"
if [ "$nodes" != "$expected" ]; then
    echo "check_bench: bench gives $nodes nodes, the message of $commit (HEAD) says $expected"
    exit 1
fi
echo "check_bench: $nodes nodes, as the message of $commit says"
