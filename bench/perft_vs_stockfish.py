#!/usr/bin/env python3
"""Perft speed, Mavo against Stockfish (one thread), on the same machine in one run.

Usage: perft_vs_stockfish.py MAVO [STOCKFISH]   (Stockfish: Debian package, /usr/games/stockfish)
Each engine runs every position three times; the best time counts.
"""
import subprocess
import sys
import time

POSITIONS = [
    ("start position", "startpos", 6),
    ("Kiwipete", "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5),
]


class Engine:
    def __init__(self, path):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.wait_for(lambda l: l == "uciok")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def wait_for(self, test):
        while True:
            line = self.p.stdout.readline()
            if not line:
                sys.exit("engine ended")
            if test(line.strip()):
                return line.strip()

    def close(self):
        self.send("quit")
        self.p.wait()


def timed(engine, position, command, done):
    engine.send(f"position {position}")
    engine.send("isready")
    engine.wait_for(lambda l: l == "readyok")
    start = time.perf_counter()
    engine.send(command)
    line = engine.wait_for(done)
    return time.perf_counter() - start, line


def main():
    mavo_path = sys.argv[1]
    sf_path = sys.argv[2] if len(sys.argv) > 2 else "/usr/games/stockfish"
    mavo, sf = Engine(mavo_path), Engine(sf_path)
    sf.send("setoption name Threads value 1")
    print(f"{'position':16} {'depth':>5} {'nodes':>12} {'Mavo Mnps':>10} {'Stockfish Mnps':>15} {'ratio':>6}")
    for name, position, depth in POSITIONS:
        best_m = best_s = None
        for _ in range(3):
            tm, line = timed(mavo, position, f"perft {depth}", lambda l: l.startswith(f"# perft {depth}:"))
            nodes = int(line.split()[3])
            ts, line = timed(sf, position, f"go perft {depth}", lambda l: l.startswith("Nodes searched"))
            if int(line.split()[-1]) != nodes:
                sys.exit(f"node counts differ on {name}: {nodes} vs {line}")
            best_m = tm if best_m is None else min(best_m, tm)
            best_s = ts if best_s is None else min(best_s, ts)
        mm, ms = nodes / best_m / 1e6, nodes / best_s / 1e6
        print(f"{name:16} {depth:>5} {nodes:>12} {mm:>10.1f} {ms:>15.1f} {mm / ms:>6.2f}")
    mavo.close()
    sf.close()


if __name__ == "__main__":
    main()
