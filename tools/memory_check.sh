#!/usr/bin/env bash
# Resident memory of a long UCI session: VmRSS after the first new game and after the last of
# SEARCHES (default 500) must be the same, give or take MAVO_RSS_SLACK_KB (default 0). The
# tables are resident from their allocation on; the first searches may still add a few pages
# of the stack and the buffers, and the first new game has been through them all. The
# searches alternate "go depth 6" and "go nodes 20000" over a few positions, with a new game
# now and then, so that every table and buffer has been through its use many times.
#
#   tools/memory_check.sh [ENGINE] [SEARCHES]     default: build/mavo, 500
set -euo pipefail
cd "$(dirname "$0")/.."
engine=${1:-build/mavo}
searches=${2:-500}
slack=${MAVO_RSS_SLACK_KB:-0}

positions=(
  "startpos"
  "startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3"
  "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
  "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
  "fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"
)

coproc ENGINE { exec "$engine"; }
pid=$ENGINE_PID
send() { printf '%s\n' "$*" >&"${ENGINE[1]}"; }
expect() {
  local line
  while IFS= read -r -t 120 line <&"${ENGINE[0]}"; do
    [[ $line =~ $1 ]] && return 0
  done
  echo "memory_check: no line matching '$1'" >&2
  exit 1
}
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }

send uci
expect '^uciok'
first=0
warm=$(( searches > 100 ? 51 : 1 ))
for ((i = 1; i <= searches; i++)); do
  (( i % 50 == 0 )) && send ucinewgame
  send "position ${positions[i % ${#positions[@]}]}"
  if (( i % 2 )); then send go depth 6; else send go nodes 20000; fi
  expect '^bestmove'
  send isready
  expect '^readyok'
  (( i == warm )) && first=$(rss_kb)
done
last=$(rss_kb)
send quit
wait "$pid" || true
echo "VmRSS after search $warm: $first kB; after search $searches: $last kB (growth $((last - first)) kB)"
if (( last > first + slack )); then
  echo "memory_check: resident memory grew" >&2
  exit 1
fi
