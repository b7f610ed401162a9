#!/usr/bin/env python3
"""Search speed: Mavo's nodes per second against other engines, position by position.

Usage: benchmarks/search_nps.py [MAVO] [--movetime MS] [--engine "CMD ARGS"]...
    MAVO        Mavo's binary (default build/mavo of this repository)
    --movetime  milliseconds per position (default 5000)
    --engine    another engine's command line, repeatable (default: "/usr/games/gnuchess --uci"
                and /usr/games/glaurung, from Debian's gnuchess and glaurung packages)

Each engine searches each position with "go movetime MS" in a new game, one engine at a time so
that none slows another down; python-chess drives them (--python-chess DIR, see
tools/python_chess_path.py). Engines that offer Threads get 1, as Mavo searches with one thread.
The figures are the nodes and time of the engine's last report (python-chess keeps the newest
value of each); nps is nodes / time (some engines print nps 0), or over the wall time when the
engine reports no time.
"""
import argparse
import os
import shlex
import sys
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from python_chess_path import import_python_chess, python_chess_argument  # noqa: E402

POSITIONS = [
    ("start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
    ("Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"),
    ("Sicilian", "r1bqkb1r/pp2pppp/2np1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 2 6"),
    ("closed centre", "r1bq1rk1/pp2nppb/2n1p2p/2ppP3/3P3P/2PB1N2/PP3PP1/RNBQK2R w KQ - 1 10"),
    ("open middlegame", "r2q1rk1/pb1nbppp/1p2pn2/2p5/2PP4/1PN1PN2/PB2BPPP/R2Q1RK1 w - - 0 11"),
    ("queens off", "2r2rk1/pp3ppp/2n1pn2/8/3P4/2N1BN2/PP3PPP/2R2RK1 b - - 0 16"),
    ("rook endgame", "8/5pk1/6p1/R7/5P2/6KP/r5P1/8 w - - 0 45"),
    ("pawn endgame", "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1"),
]


def start(cmd):
    engine = chess.engine.SimpleEngine.popen_uci(cmd, timeout=10)
    if "Threads" in engine.options:
        engine.configure({"Threads": 1})
    return engine


def search(engine, fen, movetime):
    """(nodes, milliseconds) of the search, or None if it reports no nodes."""
    start = time.monotonic()
    info = engine.analyse(chess.Board(fen), chess.engine.Limit(time=movetime / 1000), game=object())
    wall = (time.monotonic() - start) * 1000
    if "nodes" not in info:
        return None
    return info["nodes"], max(info["time"] * 1000 if "time" in info else wall, 1)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("mavo", nargs="?", default=os.path.join(ROOT, "build", "mavo"))
    p.add_argument("--movetime", type=int, default=5000)
    p.add_argument("--engine", action="append", help="command line of another engine")
    python_chess_argument(p)
    args = p.parse_args()
    global chess
    chess = import_python_chess(args.python_chess)
    import chess.engine
    commands = [[args.mavo]] + [shlex.split(c) for c in
                                (args.engine or ["/usr/games/gnuchess --uci", "/usr/games/glaurung"])]
    results = []  # per engine: name and a list of (nodes, ms) or None per position
    for cmd in commands:
        try:
            engine = start(cmd)
        except (chess.engine.EngineError, OSError, TimeoutError) as e:
            sys.exit(f"cannot run {' '.join(cmd)}: {e}")
        name = engine.id.get("name", os.path.basename(cmd[0]))
        row = []
        for label, fen in POSITIONS:
            print(f"  {name}: {label}", file=sys.stderr, flush=True)
            try:
                row.append(search(engine, fen, args.movetime))
            except (chess.engine.EngineError, TimeoutError) as e:
                print(f"  {name}: {e!r}", file=sys.stderr)
                row.append(None)
                engine.close()
                engine = start(cmd)  # a fresh process for the remaining positions
        engine.quit()
        results.append((name, row))

    for _, row in results:
        done = [r for r in row if r]
        row.append((sum(r[0] for r in done), sum(r[1] for r in done)) if done else None)

    def nps(r):
        return r[0] * 1000 / r[1]

    print(f"{'position':16} {'engine':24} {'nodes':>12} {'time ms':>8} {'nps':>10} {'Mavo/this':>9}")
    for index, label in enumerate([label for label, _ in POSITIONS] + ["total"]):
        mavo = results[0][1][index]
        for e, (name, row) in enumerate(results):
            r = row[index]
            cells = f"{r[0]:12d} {r[1]:8.0f} {nps(r):10.0f}" if r else f"{'-':>12} {'-':>8} {'-':>10}"
            ratio = f"{nps(mavo) / nps(r):9.2f}" if e and r and mavo and r[0] else ""
            print(f"{label if e == 0 else '':16} {name[:24]:24} {cells} {ratio}".rstrip())


if __name__ == "__main__":
    main()
