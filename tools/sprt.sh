#!/usr/bin/env bash
# An SPRT match of two builds through fastchess: the test OpenBench spreads over many machines,
# here on one. H0 is "NEW is no stronger than BASE" (elo0 0), H1 "NEW is 5 Elo stronger"
# (elo1 5), with 5% error each way; fastchess stops when the test accepts one of them and
# prints the verdict with the score, Elo and LLR. The games are OpenBench's STC: 8+0.08 per
# side, Hash 8 (and Threads 1 where the engine has that option), openings from
# ../shared/openings/standard.epd in random order, each played with both colours, its
# adjudication rules, 4 games at a time. The games and fastchess's log go to build-sprt/.
#
#   tools/sprt.sh BASE NEW [fastchess options]
#   tools/sprt.sh build-main/mavo build/mavo -rounds 20     a short try: 40 games, no verdict
#
# FASTCHESS names the runner (default: fastchess on the PATH, else build-runners/fastchess,
# which ../shared/tools/build-match-runners.sh build-runners builds); CONCURRENCY the games at
# once (default 4). Options after NEW go to fastchess after the script's own.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: tools/sprt.sh BASE NEW [fastchess options]"; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
base=$(realpath "$1") new=$(realpath "$2")
shift 2
for e in "$base" "$new"; do [ -x "$e" ] || { echo "sprt: $e is not an executable"; exit 2; }; done
fastchess=${FASTCHESS:-$(command -v fastchess || echo "$root/build-runners/fastchess")}
[ -x "$fastchess" ] || { echo "sprt: no fastchess; set FASTCHESS or run ../shared/tools/build-match-runners.sh build-runners"; exit 2; }
openings=$root/../shared/openings/standard.epd
[ -f "$openings" ] || { echo "sprt: $openings is missing"; exit 2; }

# Threads=1 as OpenBench sends it, but only to an engine that offers the option: a runner
# warns about an option the engine does not have.
options=(option.Hash=8)
threads=1
for e in "$base" "$new"; do
  handshake=$(printf 'uci\nquit\n' | "$e")
  grep -q '^option name Threads ' <<< "$handshake" || threads=0
done
[ $threads = 1 ] && options+=(option.Threads=1)

out=$root/build-sprt/$(date +%Y%m%d-%H%M%S)
mkdir -p "$out"
cd "$out"  # fastchess keeps its state file in the working folder
echo "sprt: $base against $new, games in $out"
"$fastchess" \
  -engine cmd="$base" name=base -engine cmd="$new" name=new \
  -each proto=uci tc=8+0.08 "${options[@]}" \
  -openings file="$openings" format=epd order=random -repeat -rounds 50000 \
  -concurrency "${CONCURRENCY:-4}" \
  -sprt elo0=0 elo1=5 alpha=0.05 beta=0.05 \
  -resign movecount=3 score=400 -draw movenumber=40 movecount=8 score=10 \
  -pgnout file="$out/games.pgn" -log file="$out/fastchess.log" level=warn \
  "$@"
