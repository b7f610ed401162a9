#!/bin/bash
# A few fast refereed games of build/mavo against Stockfish at its lowest UCI_Elo: four at
# 2+0.05 and two Chess960 games, openings drawn at random. Fails on any illegal move, time loss,
# crash or hang by Mavo, on a harness error, or when Mavo does not offer UCI_Chess960; losing
# games is fine. A failure prints the harness's output and the games (opening FEN and moves).
# Needs Debian's stockfish (/usr/games/stockfish) and a built build/mavo. Usage: tools/ci_match.sh
set -u
cd "$(dirname "$0")/.."
SF=/usr/games/stockfish
[ -x build/mavo ] || { echo "ci_match: build/mavo is missing; build first"; exit 2; }
[ -x "$SF" ] || { echo "ci_match: $SF is missing (apt-get install stockfish)"; exit 2; }
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
# Two engines per game: keep to half the cores so that the clocks stay fair.
at_once=$(($(nproc) / 2))
[ "$at_once" -gt 4 ] && at_once=4
[ "$at_once" -lt 1 ] && at_once=1
failures=0

# The shared opening books when they are there, else a few openings of our own.
books=../shared/openings
if [ -f "$books/standard.epd" ] && [ -f "$books/chess960.epd" ]; then
    standard=$books/standard.epd chess960=$books/chess960.epd
else
    standard=$TMP/standard.epd chess960=$TMP/chess960.epd
    printf '%s\n' "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2" \
        "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2" \
        "rnbqkb1r/pppppppp/5n2/8/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 1 2" \
        "rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR b KQkq - 0 2" >"$standard"
    printf '%s\n' "nrqbbnkr/pppppppp/8/8/8/8/PPPPPPPP/NRQBBNKR w HBhb - 0 1" \
        "qrbnkbrn/pppppppp/8/8/8/8/PPPPPPPP/QRBNKBRN w GBgb - 0 1" \
        "bqrkrnnb/pppppppp/8/8/8/8/PPPPPPPP/BQRKRNNB w ECec - 0 1" >"$chess960"
fi

match() {  # label match.py-arguments...
    local label=$1
    shift
    python3 tools/match.py --engine "cmd=build/mavo name=mavo" \
        --engine "cmd=$SF option.UCI_LimitStrength=true option.UCI_Elo=1350 name=sf1350" \
        --concurrency "$at_once" --shuffle --pgn "$TMP/$label.pgn" "$@" >"$TMP/$label.out" 2>&1
    local status=$?
    if [ "$status" != 0 ] || ! grep -q "mavo: illegal 0, time 0, crash 0, hang 0" "$TMP/$label.out" \
        || grep -q "mavo does not offer UCI_Chess960" "$TMP/$label.out"; then
        echo "ci_match: $label FAILED (match.py exit $status)"
        cat "$TMP/$label.out"
        echo "--- games"
        cat "$TMP/$label.pgn" 2>/dev/null
        failures=$((failures + 1))
    else
        echo "ci_match: $label: $(grep '^mavo vs .*score' "$TMP/$label.out")"
    fi
}

match standard --games 4 --tc 2+0.05 --openings "$standard"
match chess960 --games 2 --tc 2+0.05 --openings "$chess960" --variant chess960

[ "$failures" = 0 ] && echo "ci_match: passed" || { echo "ci_match: $failures failed"; exit 1; }
