#!/usr/bin/env bash
# The calibration run: at UCI_Elo 1000, 1200, 1400 and 1600 at least 200 games each at
# 10 s + 0.1 s, against the ladder's anchors around each setting; 1000 lies below the lowest
# anchor and chains through the 1200 level. Two streams of three games at once (six at most).
# Then rates the levels (tools/levels/rate.py) and draws the plot.
#
#   tools/levels/calibrate.sh MAVO [OUT]     (OUT default tools/levels/data)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mavo=$(readlink -f "$1"); out=${2:-$here/data}
mkdir -p "$out"

stream() {  # elo opponent games, ...
  while [ $# -gt 0 ]; do
    "$here/match.sh" "$mavo" "$1" "$2" "$3" "$out/$1-$2.pgn" 3 > "$out/$1-$2.log" 2>&1
    shift 3
  done
}

stream 1600 hoichess 70 1600 sjeng 70 1400 sf1500 70 1200 sf1500 100 1000 mavo1200 80 &
stream 1600 fairymax 70 1400 hoichess 70 1400 fairymax 70 1200 hoichess 60 1000 sf1500 120 &
wait
python3 "$here/rate.py" "$out"
