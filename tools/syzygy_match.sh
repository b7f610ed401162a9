#!/usr/bin/env bash
# Mavo with endgame tables against Mavo without, from endgame starts: the positions of
# tools/syzygy_endgames.epd (6 to 8 pieces, no castling rights, within 1.5 pawns by the mover's
# score, taken from the self-play games of tools/wdl/games.pgn.gz), each played with both
# colours through fastchess at 10 s + 0.1 s, a game resigned when both agree on 15 pawns.
#
#   tools/syzygy_match.sh ENGINE [TABLES]    (TABLES default ../shared/syzygy; CONCURRENCY=4)
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: tools/syzygy_match.sh ENGINE [TABLES]"; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
engine=$(realpath "$1")
tables=$(realpath "${2:-$root/../shared/syzygy}")
fastchess=${FASTCHESS:-$(command -v fastchess || echo "$root/build-runners/fastchess")}
[ -x "$fastchess" ] || { echo "syzygy_match: no fastchess; set FASTCHESS or run ../shared/tools/build-match-runners.sh build-runners"; exit 2; }
starts=$root/tools/syzygy_endgames.epd
out=$root/build-syzygy-match/$(date +%Y%m%d-%H%M%S)
mkdir -p "$out"
cd "$out"  # fastchess keeps its state file in the working folder
"$fastchess" -engine cmd="$engine" name=tables option.SyzygyPath="$tables" -engine cmd="$engine" name=plain \
  -each proto=uci tc=10+0.1 option.Hash=16 \
  -openings file="$starts" format=epd order=sequential -repeat -rounds "$(grep -c . "$starts")" \
  -concurrency "${CONCURRENCY:-4}" -resign movecount=5 score=1500 twosided=true \
  -pgnout file="$out/games.pgn" -log file="$out/fastchess.log" level=warn
