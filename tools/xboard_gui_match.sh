#!/bin/bash
# A short match of Mavo against Fairy-Max in Debian's real xboard, run headless under Xvfb, with
# the games saved as PGN and read back: every game must end normally (mate, stalemate, draw
# claims, insufficient material, resignation, adjudication), none on time, by a crash, a false
# claim or an illegal move. Exit status 0 when all did, 1 otherwise, 2 when it could not run.
#
# Needs: apt-get install -y xboard xvfb fairymax
# Usage: tools/xboard_gui_match.sh [MAVO_BINARY] [GAMES] [variant]   (variant: fischerandom)
# Environment: TC (default 0:10), INC (default 0.1), PONDER (1: xboard's -ponder), OUT (folder
# kept for the PGN and xboard's debug log; default a temporary one, removed on success).
set -u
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
HOME="$OUT/home" timeout "$limit" xvfb-run -a /usr/games/xboard \
  -fcp "$MAVO" -fd "$(dirname "$MAVO")" \
  -scp /usr/games/fairymax -sd "$OUT/home" \
  -variant "$VARIANT" -mg "$GAMES" -tc "$TC" -inc "$INC" "$ponder" \
  -sgf "$PGN" -autoCallFlag true -testClaims true -checkMates true \
  -xexit -saveSettingsOnExit false -matchPause 500 \
  -debug -nameOfDebugFile "$OUT/xboard.debug" >"$OUT/xboard.out" 2>&1
status=$?
if [ $status -ne 0 ]; then
  echo "xboard exited with status $status (124: time limit of $limit s)"
fi

# One line per game: number, players, result and xboard's reason.
python3 - "$PGN" "$GAMES" <<'EOF'
import re, sys
path, wanted = sys.argv[1], int(sys.argv[2])
try:
    text = open(path, encoding="utf-8", errors="replace").read()
except OSError:
    print(f"no PGN written at {path}")
    sys.exit(1)
games = [g for g in re.split(r"\n(?=\[Event )", text) if g.strip()]
normal = ("mate", "stalemate", "repetition", "50 move", "50-move", "fifty", "insufficient",
          "resign", "adjudicat", "draw agreed", "no mating material", "bare king")
bad = ("time", "forfeit", "crash", "illegal", "false", "exited", "disconnect", "abort", "unfinished",
       "error")
faults = 0
for n, game in enumerate(games, 1):
    tag = lambda name: (re.search(rf'\[{name} "([^"]*)"\]', game) or [None, "?"])[1]
    result = tag("Result")
    # The reason is the comment xboard writes before the result at the end of the moves.
    reasons = re.findall(r"\{([^}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*$", game.strip())
    reason = reasons[-1] if reasons else "no reason given"
    low = reason.lower()
    ok = result in ("1-0", "0-1", "1/2-1/2") and any(w in low for w in normal) and not any(w in low for w in bad)
    faults += not ok
    plies = len(re.findall(r"\b\d+\.(?!\.)", re.sub(r"\{[^}]*\}|\[[^\]]*\]", "", game)))
    print(f"game {n}: {tag('White')} - {tag('Black')} {result} ({reason}), {plies} moves"
          + ("" if ok else "   <-- not a normal end"))
if len(games) != wanted:
    print(f"{len(games)} games saved, {wanted} wanted")
    faults += 1
print(f"{len(games)} games, {faults} not ended normally")
sys.exit(1 if faults else 0)
EOF
result=$?
[ $status -ne 0 ] && result=1
if [ $result -ne 0 ] || [ $KEEP = 1 ]; then
  echo "PGN and xboard's debug log kept in $OUT"
else
  rm -rf "$OUT"
fi
exit $result
