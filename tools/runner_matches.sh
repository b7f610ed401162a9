#!/bin/bash
# The long runs through the match runners (not for CI; about two hours at 3 games at once):
# 800 games of build/mavo, 400 through cutechess-cli and 400 through fastchess, at 10+0.1 and
# 40/5, UCI and xboard, pondering on and off, 212 of them Chess960, against Stockfish at
# UCI_Elo 1500, Phalanx and Fairy-Max (cutechess-cli) and Stockfish, Glaurung and Toga II
# (fastchess, which speaks only UCI and does not ponder). Prints the fault table per runner,
# protocol, pondering and variant (see tools/runner_games.py) and keeps the PGNs.
# Usage: tools/runner_matches.sh [OUT_DIR [runner_games.py options, e.g. --sample 20]]
# The runners are built into build-runners/ by ../shared/tools/build-match-runners.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-matches/$(date +%Y%m%d-%H%M%S)}
shift || true
[ -x build/mavo ] || { echo "runner_matches: build/mavo is missing; build first"; exit 2; }
mapfile -t runners < <(../shared/tools/build-match-runners.sh build-runners)
[ ${#runners[@]} = 2 ] || { echo "runner_matches: the match runners did not build"; exit 2; }
exec python3 tools/runner_games.py --plan long --cutechess "${runners[0]}" --fastchess "${runners[1]}" \
    --concurrency 3 --out "$out" "$@"
