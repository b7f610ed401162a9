#!/usr/bin/env bash
# Runs a scripted UCI session and a scripted xboard session of the engine under valgrind's
# memcheck and fails on any report: an invalid read or write, a use of an undefined value, or
# memory lost for good. The engine ends through exit() inside its loop, so blocks still
# reachable then are not counted; the hash tables are freed at "quit" and must not show up.
#
#   tools/valgrind_sessions.sh [ENGINE]     default: builds build-valgrind/mavo (RelWithDebInfo)
#
# Wait for each awaited line: MAVO_VALGRIND_WAIT seconds (default 300).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v valgrind >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq valgrind
fi
if [ $# -ge 1 ]; then
  engine=$1
else
  cmake -S . -B build-valgrind -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-valgrind -j "$(nproc)" --target mavo >/dev/null
  engine=build-valgrind/mavo
fi
# MAVO_VALGRIND_LOGS keeps the engine's output and valgrind's logs in that folder.
if [ -n "${MAVO_VALGRIND_LOGS:-}" ]; then
  logs=$MAVO_VALGRIND_LOGS
  mkdir -p "$logs" && rm -f "$logs"/*.out
else
  logs=$(mktemp -d)
  trap 'rm -rf "$logs"' EXIT
fi
# Under valgrind the engine runs some fifty times slower: generous waits.
wait_s=${MAVO_VALGRIND_WAIT:-300}

start() {
  local name=$1
  coproc ENGINE { exec valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect,possible \
    --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes --log-file="$logs/$name.valgrind" "$engine"; }
  session=$name
}
send() { printf '%s\n' "$*" >&"${ENGINE[1]}"; }
# Reads the engine's lines until one matches the extended regular expression.
expect() {
  local pattern=$1 line
  while IFS= read -r -t "$wait_s" line <&"${ENGINE[0]}"; do
    printf '%s\n' "$line" >> "$logs/$session.out"
    [[ $line =~ $pattern ]] && return 0
  done
  echo "$session: no line matching '$pattern' (see the engine output below)" >&2
  tail -20 "$logs/$session.out" >&2
  exit 1
}
finish() {
  local pid=$ENGINE_PID status=0
  send quit
  wait "$pid" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$session: valgrind exit status $status" >&2
    cat "$logs/$session.valgrind" >&2
    exit 1
  fi
  grep -E 'ERROR SUMMARY|definitely lost|in use at exit' "$logs/$session.valgrind" | sed "s/^==[0-9]*==/$session:/"
}

# UCI: searches by depth, nodes and clock, MultiPV, Chess960, pondering with ponderhit and
# with "stop", "isready" and "stop" in the middle of a search, console commands, a mate.
start uci
send uci;                                              expect '^uciok'
send setoption name Hash value 16;  send isready;      expect '^readyok'
send position startpos moves e2e4 e7e5 g1f3;  send go depth 5;  expect '^bestmove'
send position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1
send go nodes 20000;                                   expect '^bestmove'
send setoption name MultiPV value 3;  send go depth 4; expect '^bestmove'
send setoption name MultiPV value 1
send go wtime 3000 btime 3000 winc 20 binc 20;         expect '^bestmove'
send position startpos moves d2d4 d7d5;  send go ponder wtime 2000 btime 2000
sleep 1;  send ponderhit;                              expect '^bestmove'
send go ponder wtime 2000 btime 2000;  sleep 1;  send stop;  expect '^bestmove'
send go infinite;  sleep 1;  send isready;             expect '^readyok'
send stop;                                             expect '^bestmove'
send go depth 30;  send stop;                          expect '^bestmove'
send go movetime 500;                                  expect '^bestmove'
send setoption name UCI_Chess960 value true
send position fen rknbbrqn/pppppppp/8/8/8/8/PPPPPPPP/RKNBBRQN w FAfa - 0 1 moves g2g3
send go depth 4 searchmoves b7b6 g7g6;                 expect '^bestmove'
send setoption name UCI_Chess960 value false
send position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1;  send go depth 3;  expect '^bestmove 0000'
send position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1;  send go mate 2;  expect '^bestmove'
send ucinewgame;  send position startpos;  send perft 3;  expect 'perft 3'
send legalmoves;  send printposition;  send eval;  send isready;  expect '^readyok'
finish

# xboard: thinking, the move forced out with "?", pondering with a hit or a miss, analysis,
# undo and remove, Chess960 castling, time controls and table sizes during a search.
start xboard
send xboard;  send protover 2;                         expect '^feature done=1'
send option Transposition_Table_MB=16;  send ping 1;   expect '^pong 1'
send new;  send sd 5;  send go;                        expect '^move '
send go;                                               expect '^move '
send new;  send sd 40;  send go;  sleep 1;  send '?';  expect '^move '
send new;  send sd 5;  send hard;  send usermove e2e4;  expect '^move '
sleep 1;  send usermove g1f3;                          expect '^move '
sleep 1;  send usermove b1c3;                          expect '^move '
send easy;  send force;  send undo;  send remove;  send ping 2;  expect '^pong 2'
send analyze;  sleep 1;  send .;  send usermove a2a3;  sleep 1;  send hint;  send exit
send ping 3;                                           expect '^pong 3'
send new;  send sd 40;  send level 0 0:02 0;  send go;  sleep 1;  send option Transposition_Table_MB=8
expect '^move '
send new;  send st 1;  send go;                        expect '^move '
send variant fischerandom;  send setboard rknbbrqn/pppppppp/8/8/8/8/PPPPPPPP/RKNBBRQN w FAfa - 0 1
send sd 4;  send usermove g2g3;  send go;              expect '^move '
send force;  send printposition;  send ping 4;         expect '^pong 4'
finish
echo "valgrind: both sessions clean"
