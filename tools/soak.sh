#!/bin/bash
# The soak (not for CI; about an hour at 6 games at once): 1020 games of build/mavo through
# cutechess-cli and fastchess, UCI and xboard, pondering on and off, standard and Chess960, at
# 10+0.1, 3+0.03 and 40/2, against Stockfish at UCI_Elo 1500, Glaurung, Toga II, GNU Chess,
# Ethereal, Phalanx, Fairy-Max, Sjeng and HoiChess. Prints the fault table per runner, protocol,
# pondering and variant and every faulty game (see tools/runner_games.py); keeps the PGNs.
# Usage: tools/soak.sh [OUT_DIR [runner_games.py options, e.g. --concurrency 4 or --sample 40]]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-matches/soak-$(date +%Y%m%d-%H%M%S)}
shift || true
[ -x build/mavo ] || { echo "soak: build/mavo is missing; build first"; exit 2; }
for p in stockfish glaurung toga2 gnuchess ethereal-chess phalanx fairymax sjeng hoichess; do
  dpkg -s "$p" >/dev/null 2>&1 || { echo "soak: Debian's $p is missing (apt-get install $p)"; exit 2; }
done
mapfile -t runners < <(../shared/tools/build-match-runners.sh build-runners)
[ ${#runners[@]} = 2 ] || { echo "soak: the match runners did not build"; exit 2; }
exec python3 tools/runner_games.py --plan soak --cutechess "${runners[0]}" --fastchess "${runners[1]}" \
    --concurrency 6 --out "$out" "$@"
