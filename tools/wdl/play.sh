#!/usr/bin/env bash
# Plays the self-play games the win-chance model is fitted on (tools/wdl/fit.py): Mavo against
# itself through fastchess at 2 s + 0.02 s, openings from ../shared/openings/standard.epd with
# both colours, lost games resigned at 10 pawns. Writes tools/wdl/games.pgn.gz.
#
#   tools/wdl/play.sh ENGINE [GAMES]     (default 320 games, CONCURRENCY=3 at a time)
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: tools/wdl/play.sh ENGINE [GAMES]"; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
engine=$(realpath "$1")
games=${2:-320}
fastchess=${FASTCHESS:-$(command -v fastchess || echo "$root/build-runners/fastchess")}
[ -x "$fastchess" ] || { echo "play.sh: no fastchess; set FASTCHESS or run ../shared/tools/build-match-runners.sh build-runners"; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$out"  # fastchess keeps its state file in the working folder
"$fastchess" -engine cmd="$engine" name=a -engine cmd="$engine" name=b \
  -each proto=uci tc=2+0.02 option.Hash=16 \
  -openings file="$root/../shared/openings/standard.epd" format=epd order=random -repeat -rounds $((games / 2)) \
  -concurrency "${CONCURRENCY:-3}" -resign movecount=4 score=1000 \
  -pgnout file="$out/games.pgn" -log file="$out/fastchess.log" level=warn
gzip -9 -c "$out/games.pgn" > "$root/tools/wdl/games.pgn.gz"
echo "games in tools/wdl/games.pgn.gz"
