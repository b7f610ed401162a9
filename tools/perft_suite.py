#!/usr/bin/env python3
"""Runs perft suites (EPD lines '<fen> ;D1 n ;D2 n ...') through the engine and checks every count.

Usage: perft_suite.py ENGINE EPD... [--max-nodes N] [--prefix COMMAND]
Depths whose expected count exceeds --max-nodes are skipped (default: none skipped).
--prefix runs the engine through another program, split at blanks: --prefix wine.
"""
import argparse
import shlex
import subprocess
import sys
import time


def parse(path):
    for line in open(path):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        fields = [f.strip() for f in line.split(";")]
        depths = []
        for f in fields[1:]:
            if f.startswith("D"):
                d, n = f[1:].split()
                depths.append((int(d), int(n)))
        yield fields[0], depths


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("engine")
    ap.add_argument("epd", nargs="+")
    ap.add_argument("--max-nodes", type=int, default=0)
    ap.add_argument("--prefix", default="")
    args = ap.parse_args()

    proc = subprocess.Popen(shlex.split(args.prefix) + [args.engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    proc.stdin.write("uci\n")
    while proc.stdout.readline().strip() != "uciok":
        pass

    def perft(fen, depth):
        proc.stdin.write(f"position fen {fen}\nperft {depth}\n")
        proc.stdin.flush()
        while True:
            line = proc.stdout.readline()
            if not line:
                sys.exit("engine ended")
            if line.startswith(f"# perft {depth}:"):
                return int(line.split()[3])

    checked = failed = 0
    start = time.time()
    for path in args.epd:
        for fen, depths in parse(path):
            for depth, expected in depths:
                if args.max_nodes and expected > args.max_nodes:
                    continue
                got = perft(fen, depth)
                checked += 1
                if got != expected:
                    failed += 1
                    print(f"FAIL {fen} depth {depth}: expected {expected}, got {got}")
    proc.stdin.write("quit\n")
    proc.stdin.flush()
    proc.wait()
    print(f"perft: {checked - failed} passed, {failed} failed ({time.time() - start:.1f} s)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
