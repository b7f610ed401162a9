#!/usr/bin/env python3
"""Search speed: Mavo's nodes per second against other engines, position by position.

Usage: benchmarks/search_nps.py [MAVO] [--movetime MS] [--engine "CMD ARGS"]...
    MAVO        Mavo's binary (default build/mavo of this repository)
    --movetime  milliseconds per position (default 5000)
    --engine    another engine's command line, repeatable (default: "/usr/games/gnuchess --uci"
                and /usr/games/glaurung, from Debian's gnuchess and glaurung packages)

Each engine searches each position with "go movetime MS" after "ucinewgame", one engine at a
time so that none slows another down. Engines that offer Threads get 1, as Mavo searches with one
thread. The figures come from the last info line with nodes before bestmove; nps is nodes / time
of that line (some engines print nps 0), or over the wall time when the line has no time.
"""
import argparse
import os
import shlex
import sys
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from engine_process import EngineError, EngineProcess  # noqa: E402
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


class Engine(EngineProcess):
    def __init__(self, cmd):
        super().__init__(cmd, os.path.basename(cmd[0]))
        self.cmd, options = cmd, set()
        self.send("uci")
        for line in self.until("uciok", 10):
            if line.startswith("id name "):
                self.name = line[8:]
            elif line.startswith("option name "):
                options.add(line[12:].split(" type ")[0])
        if "Threads" in options:
            self.send("setoption name Threads value 1")

    def until(self, word, timeout):
        """The lines up to and including the first that starts with word."""
        seen = []
        seen.append(self.read_until(word, timeout, seen)[1])
        return seen

    def search(self, fen, movetime):
        """(nodes, milliseconds) of the search, or None if it reports no nodes."""
        self.send("ucinewgame")
        self.send(f"position fen {fen}")
        self.send("isready")
        self.until("readyok", 30)
        start = time.monotonic()
        self.send(f"go movetime {movetime}")
        lines = self.until("bestmove", movetime / 1000 + 30)
        wall = (time.monotonic() - start) * 1000
        for line in reversed(lines):
            words = line.split()
            if words[:1] == ["info"] and "nodes" in words:
                nodes = int(words[words.index("nodes") + 1])
                ms = int(words[words.index("time") + 1]) if "time" in words else wall
                return nodes, max(ms, 1)
        return None


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("mavo", nargs="?", default=os.path.join(ROOT, "build", "mavo"))
    p.add_argument("--movetime", type=int, default=5000)
    p.add_argument("--engine", action="append", help="command line of another engine")
    args = p.parse_args()
    commands = [[args.mavo]] + [shlex.split(c) for c in
                                (args.engine or ["/usr/games/gnuchess --uci", "/usr/games/glaurung"])]
    results = []  # per engine: name and a list of (nodes, ms) or None per position
    for cmd in commands:
        try:
            engine = Engine(cmd)
        except EngineError as e:
            sys.exit(f"cannot run {' '.join(cmd)}: {e}")
        row = []
        for label, fen in POSITIONS:
            print(f"  {engine.name}: {label}", file=sys.stderr, flush=True)
            try:
                row.append(engine.search(fen, args.movetime))
            except EngineError as e:
                print(f"  {e}", file=sys.stderr)
                row.append(None)
                engine.close()
                engine = Engine(cmd)  # a fresh process for the remaining positions
        engine.close()
        results.append((engine.name, row))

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
