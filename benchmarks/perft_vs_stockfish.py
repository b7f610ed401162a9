#!/usr/bin/env python3
"""Perft speed, Mavo against Stockfish (one thread), on the same machine in one run.

Usage: perft_vs_stockfish.py [MAVO [STOCKFISH]] [--timeout S]
MAVO defaults to build/mavo of this repository, STOCKFISH to Debian's /usr/games/stockfish.
Each engine runs every position three times, the two taking turns; the best time counts. Both
run on one core (taskset, where it exists: --core, or the idlest core). An engine that ends, or
takes more than --timeout seconds (default 300) for one perft, stops the run with a message.
"""
import argparse
import os
import shutil
import sys
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from engine_process import EngineError, EngineProcess  # noqa: E402
from speed import idlest_core  # noqa: E402

POSITIONS = [
    ("start position", "startpos", 6),
    ("Kiwipete", "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5),
    ("position 3", "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 7),
    ("pawn endgame", "fen 8/pp3k2/2p5/3p4/3P4/2P5/PP3K2/8 w - - 0 1", 8),
]


def timed(engine, position, command, done, timeout):
    engine.send(f"position {position}")
    engine.send("isready")
    engine.read_until("readyok", 30)
    start = time.perf_counter()
    engine.send(command)
    _, line = engine.read_until(done, timeout, what=f"the end of {command}")
    return time.perf_counter() - start, line


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("mavo", nargs="?", default=os.path.join(ROOT, "build", "mavo"))
    p.add_argument("stockfish", nargs="?", default="/usr/games/stockfish")
    p.add_argument("--timeout", type=float, default=300.0)
    p.add_argument("--core", type=int, help="the core both run on (default: the idlest)")
    args = p.parse_args()
    pin = []
    if shutil.which("taskset"):
        core = args.core if args.core is not None else idlest_core()
        if core is not None:
            pin = ["taskset", "-c", str(core)]
            print(f"both on core {core}")
    try:
        with EngineProcess(pin + [args.mavo], "mavo") as mavo, EngineProcess(pin + [args.stockfish], "stockfish") as sf:
            for e in (mavo, sf):
                e.send("uci")
                e.read_until("uciok", 10)
            sf.send("setoption name Threads value 1")
            print(f"{'position':16} {'depth':>5} {'nodes':>12} {'Mavo Mnps':>10} {'Stockfish Mnps':>15} {'ratio':>6}")
            for name, position, depth in POSITIONS:
                best_m = best_s = None
                for _ in range(3):
                    tm, line = timed(mavo, position, f"perft {depth}",
                                     lambda l: l.startswith(f"# perft {depth}:"), args.timeout)
                    nodes = int(line.split()[3])
                    ts, line = timed(sf, position, f"go perft {depth}",
                                     lambda l: l.startswith("Nodes searched"), args.timeout)
                    if int(line.split()[-1]) != nodes:
                        sys.exit(f"node counts differ on {name}: {nodes} vs {line}")
                    best_m = tm if best_m is None else min(best_m, tm)
                    best_s = ts if best_s is None else min(best_s, ts)
                mm, ms = nodes / best_m / 1e6, nodes / best_s / 1e6
                print(f"{name:16} {depth:>5} {nodes:>12} {mm:>10.1f} {ms:>15.1f} {mm / ms:>6.2f}")
    except EngineError as e:
        sys.exit(f"perft_vs_stockfish: {e}")


if __name__ == "__main__":
    main()
