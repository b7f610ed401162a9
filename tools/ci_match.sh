#!/bin/bash
# A few fast games of build/mavo through the two match runners that engine testers use,
# cutechess-cli and fastchess, against Debian's Stockfish at UCI_Elo 1500 and Phalanx: Mavo
# under UCI and xboard, pondering on and off, standard and Chess960 (see tools/runner_games.py),
# on two search threads (Threads 2, "cores 2" under xboard).
# Fails on any illegal move, time loss, stalled connection, crash or false claim of Mavo's, or
# on a run that does not finish its games; losing games is fine. A failure prints the table,
# the faulty games, and keeps the PGNs and the runners' output.
# Usage: tools/ci_match.sh CUTECHESS_CLI FASTCHESS [runner_games.py options, e.g. --concurrency 3]
# The runners come from ../shared/tools/build-match-runners.sh DIR, which prints their paths.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { echo "usage: tools/ci_match.sh CUTECHESS_CLI FASTCHESS [options]"; exit 2; }
cutechess=$1 fastchess=$2
shift 2
[ -x build/mavo ] || { echo "ci_match: build/mavo is missing; build first"; exit 2; }
for p in /usr/games/stockfish /usr/games/phalanx; do
    [ -x "$p" ] || { echo "ci_match: $p is missing (apt-get install ${p##*/})"; exit 2; }
done
exec python3 tools/runner_games.py --plan ci --threads 2 --cutechess "$cutechess" --fastchess "$fastchess" "$@"
