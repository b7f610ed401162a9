#!/bin/bash
# A short match of Mavo against Fairy-Max in Debian's real xboard, run headless under Xvfb, with
# the games saved as PGN and read back: every game must end normally (mate, stalemate, draw
# claims, insufficient material, resignation, adjudication), none on time, by a crash, a false
# claim or an illegal move. Exit status 0 when all did, 1 otherwise, 2 when it could not run.
#
# Needs: apt-get install -y xboard xvfb fairymax, and python-chess to read the PGN (see
# tools/python_chess_path.py: build-clients/python-chess-1.11.2, else one on PYTHONPATH).
# Usage: tools/xboard_gui_match.sh [MAVO_BINARY] [GAMES] [variant]   (variant: fischerandom)
# Environment: TC (default 0:10), INC (default 0.1), PONDER (1: xboard's -ponder), OUT (folder
# kept for the PGN and xboard's debug log; default a temporary one, removed on success).
set -euo pipefail
cd "$(dirname "$0")/.."
MAVO=$(realpath "${1:-build/mavo}")
GAMES=${2:-4}
VARIANT=${3:-normal}
TC=${TC:-0:10}
INC=${INC:-0.1}
for program in "$MAVO" /usr/games/xboard /usr/games/fairymax /usr/bin/xvfb-run; do
  [ -x "$program" ] || { echo "missing: $program" >&2; exit 2; }
done
OUT=${OUT:-}
KEEP=1
if [ -z "$OUT" ]; then
  OUT=$(mktemp -d)
  KEEP=0
fi
mkdir -p "$OUT/home"
PGN="$OUT/games.pgn"
rm -f "$PGN"

ponder=-xponder
[ "${PONDER:-0}" = 1 ] && ponder=-ponder
# A fresh HOME: no saved settings of a person's xboard take part. The limit covers games that
# last their whole clock with room to spare; a hung interface or engine ends the run.
minutes=${TC%%:*}
seconds=$(( ${minutes:-0} * 60 + ${TC#*:} ))
[[ "$TC" == *:* ]] || seconds=$(( TC * 60 ))
limit=$(( GAMES * (4 * seconds + 60) + 60 ))
status=0
HOME="$OUT/home" timeout "$limit" xvfb-run -a /usr/games/xboard \
  -fcp "$MAVO" -fd "$(dirname "$MAVO")" \
  -scp /usr/games/fairymax -sd "$OUT/home" \
  -variant "$VARIANT" -mg "$GAMES" -tc "$TC" -inc "$INC" "$ponder" \
  -sgf "$PGN" -autoCallFlag true -testClaims true -checkMates true \
  -xexit -saveSettingsOnExit false -matchPause 500 \
  -debug -nameOfDebugFile "$OUT/xboard.debug" >"$OUT/xboard.out" 2>&1 || status=$?
if [ $status -ne 0 ]; then
  echo "xboard exited with status $status (124: time limit of $limit s)"
fi

# One line per game: number, players, result and xboard's reason.
result=0
python3 - "$PGN" "$GAMES" <<'EOF' || result=$?
import sys
sys.path.insert(0, "tools")
from python_chess_path import import_python_chess
import_python_chess()
import chess.pgn
path, wanted = sys.argv[1], int(sys.argv[2])
try:
    f = open(path, encoding="utf-8", errors="replace")
except OSError:
    print(f"no PGN written at {path}")
    sys.exit(1)
games = []
with f:
    while (game := chess.pgn.read_game(f)) is not None:
        games.append(game)
normal = ("mate", "stalemate", "repetition", "50 move", "50-move", "fifty", "insufficient",
          "resign", "adjudicat", "draw agreed", "no mating material", "bare king")
bad = ("time", "forfeit", "crash", "illegal", "false", "exited", "disconnect", "abort", "unfinished",
       "error")
faults = 0
for n, game in enumerate(games, 1):
    tag = lambda name: game.headers.get(name, "?")
    result = tag("Result")
    # The reason is the comment xboard writes before the result at the end of the moves.
    reason = game.end().comment or "no reason given"
    low = reason.lower()
    ok = (result in ("1-0", "0-1", "1/2-1/2") and not game.errors and any(w in low for w in normal)
          and not any(w in low for w in bad))
    faults += not ok
    print(f"game {n}: {tag('White')} - {tag('Black')} {result} ({reason}), {len(list(game.mainline_moves()))} plies"
          + ("" if ok else "   <-- not a normal end") + (f" (unreadable: {game.errors[0]})" if game.errors else ""))
if len(games) != wanted:
    print(f"{len(games)} games saved, {wanted} wanted")
    faults += 1
print(f"{len(games)} games, {faults} not ended normally")
sys.exit(1 if faults else 0)
EOF
if [ $status -ne 0 ]; then result=1; fi
if [ $result -ne 0 ] || [ $KEEP = 1 ]; then
  echo "PGN and xboard's debug log kept in $OUT"
else
  rm -rf "$OUT"
fi
exit $result
