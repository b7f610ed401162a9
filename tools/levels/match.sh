#!/usr/bin/env bash
# One calibration match at 10 s + 0.1 s: Mavo at a UCI_Elo setting against one opponent,
# each opening of the standard book played with both colours, openings in random order.
#
#   tools/levels/match.sh MAVO ELO OPPONENT GAMES PGN [CONCURRENCY]
#
# OPPONENT is an anchor of the rating ladder (sf1500, hoichess, fairymax, sjeng, gnuchess,
# phalanx, sf2000) or mavoNNNN, Mavo itself at UCI_Elo NNNN. CUTECHESS names the runner
# (default cutechess-cli on the PATH). At most 6 games at once, no pondering.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mavo=$(readlink -f "$1"); elo=$2; opponent=$3; games=$4; pgn=$5; concurrency=${6:-6}
cutechess=${CUTECHESS:-cutechess-cli}
book=${BOOK:-$here/../../../shared/openings/standard.epd}
[ "$concurrency" -le 6 ] || { echo "at most 6 games at once" >&2; exit 2; }

mavo_engine() {  # name, setting
  echo "name=$1 cmd=$mavo proto=uci option.Hash=32 option.UCI_LimitStrength=true option.UCI_Elo=$2"
}

case "$opponent" in
  sf1500) other="name=sf1500 cmd=/usr/games/stockfish proto=uci option.Threads=1 option.Hash=16 option.UCI_LimitStrength=true option.UCI_Elo=1500" ;;
  sf2000) other="name=sf2000 cmd=/usr/games/stockfish proto=uci option.Threads=1 option.Hash=16 option.UCI_LimitStrength=true option.UCI_Elo=2000" ;;
  hoichess) other="name=hoichess cmd=/usr/games/hoichess arg=-x proto=xboard" ;;
  fairymax) other="name=fairymax cmd=/usr/games/fairymax proto=xboard" ;;
  sjeng) other="name=sjeng cmd=/usr/games/sjeng proto=xboard" ;;
  gnuchess) other="name=gnuchess cmd=/usr/games/gnuchess arg=--uci proto=uci" ;;
  phalanx) other="name=phalanx cmd=/usr/games/phalanx arg=-l- proto=xboard" ;;
  mavo[0-9]*) other=$(mavo_engine "$opponent" "${opponent#mavo}") ;;
  *) echo "unknown opponent $opponent" >&2; exit 2 ;;
esac

# shellcheck disable=SC2086
"$cutechess" -engine $(mavo_engine "mavo$elo" "$elo") -engine $other \
  -each tc=10+0.1 -games 2 -repeat -rounds $((games / 2)) -concurrency "$concurrency" \
  -openings file="$book" format=epd order=random -srand "$RANDOM$RANDOM" \
  -resign movecount=4 score=1000 twosided=true \
  -recover -pgnout "$pgn"
