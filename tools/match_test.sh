#!/bin/bash
# Checks tools/match.py against faulty engines and against positions whose game end is known.
# Needs Debian's stockfish (/usr/games/stockfish). Usage: tools/match_test.sh
set -u
cd "$(dirname "$0")/.."
SF=/usr/games/stockfish
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
failures=0

# A Stockfish wrapper that misbehaves at its Nth "go", so the fault comes mid-game with clocks
# running; "shuffle" plays knights out and back for a threefold repetition from the start.
cat >"$TMP/fake.py" <<'EOF'
import subprocess, sys, threading, time
mode, _, at = sys.argv[1].partition(":")
at = int(at or 0)
if mode == "shuffle":
    for line in sys.stdin:
        w = line.split()
        if w[:1] == ["uci"]: print("uciok", flush=True)
        elif w[:1] == ["isready"]: print("readyok", flush=True)
        elif w[:1] == ["position"]: n = len(w) - w.index("moves") - 1 if "moves" in w else 0
        elif w[:1] == ["go"]: print("bestmove", ["g1f3", "g8f6", "f3g1", "f6g8"][n % 4], flush=True)
        elif w[:1] == ["quit"]: break
    sys.exit()
sf = subprocess.Popen([sys.argv[2]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
def relay():
    for line in sf.stdout:
        if line.startswith("bestmove") and mode == "slow":
            time.sleep(0.3)
        print(line, end="", flush=True)
threading.Thread(target=relay, daemon=True).start()
gos = 0
for line in sys.stdin:
    if line.startswith("go"):
        gos += 1
        if gos == at:
            if mode == "illegal": print("bestmove e2e5", flush=True); continue
            if mode == "null": print("bestmove 0000", flush=True); continue
            if mode == "crash": sys.exit(3)
            if mode == "hang": time.sleep(60)
            if mode == "late": line = "go infinite\n"  # answers only to the harness's stop
    sf.stdin.write(line); sf.stdin.flush()
    if line.startswith("quit"): break
EOF

run() {  # expected-exit-status (or "any") grep-pattern match.py-arguments...
    local want=$1 pattern=$2
    shift 2
    python3 tools/match.py "$@" >"$TMP/out" 2>&1
    local got=$?
    if { [ "$want" != any ] && [ "$got" != "$want" ]; } || ! grep -qE -- "$pattern" "$TMP/out"; then
        echo "FAIL (exit $got, want $want, pattern '$pattern'): $*"
        cat "$TMP/out"
        failures=$((failures + 1))
    fi
}

fake() { echo "cmd=python3 arg=$TMP/fake.py arg=$1 arg=$SF name=fake"; }
SFE="cmd=$SF name=sf"

# Faults of engine A fail the run; the same fault by engine B is only counted.
for c in "illegal:3|fake: illegal 1, time 0, crash 0, hang 0" \
         "null:3|fake played a null move" \
         "crash:3|fake: illegal 0, time 0, crash 1, hang 0" \
         "hang:3|fake: illegal 0, time 0, crash 0, hang 1" \
         "late:3|fake: illegal 0, time 1, crash 0, hang 0"; do
    run 1 "${c#*|}" --engine "$(fake "${c%%|*}")" --engine "$SFE" --games 1 --tc 3+0.05 --grace 300
done
run 0 "fake: illegal 1" --engine "$SFE" --engine "$(fake illegal:2)" --games 1 --movetime 50
run 0 "fake: illegal 0, time 0, crash 0, hang 0, claim 0, slow moves [1-9]" \
    --engine "$(fake slow)" --engine "$SFE" --games 1 --movetime 50 --max-plies 6
# The flag falls for a real engine too: five milliseconds for the whole game.
run any "time \(sf" --engine "cmd=$SF name=sf2" --engine "$SFE" --games 2 --tc 0.005

# Game ends decided by the referee, one opening each (result | plies | reason).
while IFS='|' read -r fen pattern; do
    echo "$fen" >"$TMP/one.epd"
    run 0 "$pattern" --engine "$SFE" --engine "cmd=$SF name=sf2" --games 1 --movetime 30 --openings "$TMP/one.epd"
done <<'EOF'
7k/5Q2/6K1/8/8/8/8/8 b - - 0 1|1/2-1/2 +0 plies, stalemate
7k/6Q1/6K1/8/8/8/8/8 b - - 0 1|1-0 +0 plies, checkmate
6k1/5ppp/8/8/8/8/8/K2R4 w - - 0 1|1-0 +1 plies, checkmate
8/8/4k3/8/8/2N5/4K3/8 w - - 0 1|1/2-1/2 +0 plies, insufficient material
8/8/4k3/2b5/8/2B5/4K3/8 w - - 0 1|1/2-1/2 +0 plies, insufficient material
8/8/4k3/8/8/2N5/4K3/7R w - - 99 60|1/2-1/2 +1 plies, fifty-move rule
EOF
echo "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" >"$TMP/one.epd"
run 0 "1/2-1/2 +8 plies, threefold repetition" --engine "cmd=python3 arg=$TMP/fake.py arg=shuffle" \
    --engine "cmd=python3 arg=$TMP/fake.py arg=shuffle name=fake2" --games 1 --openings "$TMP/one.epd"

# Chess960: castling is king-takes-rook for engine and referee alike; a full game stays legal.
run 0 "sf: illegal 0, time 0, crash 0, hang 0" --engine "$SFE" --engine "cmd=$SF name=sf2" \
    --variant chess960 --games 2 --concurrency 2 --movetime 20

# The PGN carries the opening and the result of each game.
run 0 "" --engine "$SFE" --engine "cmd=$SF name=sf2" --games 2 --concurrency 2 --movetime 20 --pgn "$TMP/g.pgn"
if [ "$(grep -c '^\[FEN ' "$TMP/g.pgn")" != 2 ] || [ "$(grep -cE '^\[Result "(1-0|0-1|1/2-1/2)"\]' "$TMP/g.pgn")" != 2 ]; then
    echo "FAIL: PGN tags"; cat "$TMP/g.pgn"; failures=$((failures + 1))
fi

# Mavo itself, when built, must play only legal moves (losing is fine).
if [ -x build/mavo ]; then
    run 0 "mavo: illegal 0, time 0, crash 0, hang 0" --engine "cmd=build/mavo" --engine "$SFE" \
        --games 2 --concurrency 2 --tc 2+0.05
fi

[ "$failures" = 0 ] && echo "match_test: all passed" || { echo "match_test: $failures failed"; exit 1; }
