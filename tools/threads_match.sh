#!/usr/bin/env bash
# The parallel search's worth in games: ENGINE at Threads N against itself at Threads 1 through
# fastchess, at 10 s + 0.1 s, each opening of ../shared/openings/standard.epd (in random order)
# played with both colours, Hash 64 for both. As many games at once as the cores take, each
# game needing N + 1 of them; fastchess prints the score and the Elo with its interval. The
# games and fastchess's log go to build-threads-match/.
#
#   tools/threads_match.sh ENGINE N [GAMES] [fastchess options]    (GAMES default 400)
#
# FASTCHESS names the runner (default: fastchess on the PATH, else build-runners/fastchess,
# which ../shared/tools/build-match-runners.sh build-runners builds); CORES the cores to fill
# (default: all of them).
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: tools/threads_match.sh ENGINE N [GAMES] [fastchess options]"; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
engine=$(realpath "$1") threads=$2 games=${3:-400}
shift 2
[ $# -gt 0 ] && shift
[ -x "$engine" ] || { echo "threads_match: $engine is not an executable"; exit 2; }
fastchess=${FASTCHESS:-$(command -v fastchess || echo "$root/build-runners/fastchess")}
[ -x "$fastchess" ] || { echo "threads_match: no fastchess; set FASTCHESS or run ../shared/tools/build-match-runners.sh build-runners"; exit 2; }
openings=$root/../shared/openings/standard.epd
[ -f "$openings" ] || { echo "threads_match: $openings is missing"; exit 2; }
cores=${CORES:-$(nproc)}
concurrency=$(( cores / (threads + 1) ))
[ "$concurrency" -ge 1 ] || concurrency=1

out=$root/build-threads-match/$(date +%Y%m%d-%H%M%S)-t$threads
mkdir -p "$out"
cd "$out"  # fastchess keeps its state file in the working folder
echo "threads_match: Threads $threads against Threads 1, $games games, $concurrency at once, games in $out"
"$fastchess" \
  -engine cmd="$engine" name="threads-$threads" option.Threads="$threads" \
  -engine cmd="$engine" name=threads-1 option.Threads=1 \
  -each proto=uci tc=10+0.1 option.Hash=64 \
  -openings file="$openings" format=epd order=random -repeat -rounds $(( (games + 1) / 2 )) -games 2 \
  -concurrency "$concurrency" \
  -resign movecount=3 score=600 -draw movenumber=40 movecount=8 score=10 \
  -pgnout file="$out/games.pgn" -log file="$out/fastchess.log" level=warn \
  "$@"
