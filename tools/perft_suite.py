#!/usr/bin/env python3
"""Runs perft suites (EPD lines '<fen> ;D1 n ;D2 n ...') through the engine and checks every count.

Usage: perft_suite.py [--max-nodes N] [--timeout S] [EPD...] [-- ENGINE_COMMAND ...]
The suites default to tests/data/perft/*.epd and the engine to build/mavo of this repository;
its command follows "--", e.g. -- wine build-win64/mavo.exe.
Depths whose expected count exceeds --max-nodes are skipped (default: none skipped).
--timeout is the most seconds one perft may take (default 600); an engine that ends or takes
longer stops the run with a message (exit status 2).
"""
import argparse
import glob
import os
import sys
import time

from engine_process import ROOT, EngineError, EngineProcess, engine_command


def parse(path):
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = [f.strip() for f in line.split(";")]
            depths = []
            for field in fields[1:]:
                if field.startswith("D"):
                    d, n = field[1:].split()
                    depths.append((int(d), int(n)))
            yield fields[0], depths


def main():
    argv = sys.argv[1:]
    split = argv.index("--") if "--" in argv else len(argv)
    ap = argparse.ArgumentParser(usage="%(prog)s [--max-nodes N] [--timeout S] [EPD ...] [-- ENGINE_COMMAND ...]",
                                 description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("epd", nargs="*")
    ap.add_argument("--max-nodes", type=int, default=0)
    ap.add_argument("--timeout", type=float, default=600.0)
    args = ap.parse_args(argv[:split])
    command = engine_command(argv[split + 1:])
    suites = args.epd or sorted(glob.glob(os.path.join(ROOT, "tests", "data", "perft", "*.epd")))
    if not suites:
        ap.error("no EPD files given and none in tests/data/perft")

    checked = failed = 0
    start = time.time()
    try:
        with EngineProcess(command, "engine") as engine:
            engine.send("uci")
            engine.expect("uciok", 60)  # wine may create its prefix on first use
            for path in suites:
                for fen, depths in parse(path):
                    for depth, expected in depths:
                        if args.max_nodes and expected > args.max_nodes:
                            continue
                        engine.send(f"position fen {fen}\nperft {depth}")
                        _, line = engine.expect(lambda l: l.startswith(f"# perft {depth}:"), args.timeout,
                                                what=f"perft {depth} count for {fen}")
                        got = int(line.split()[3])
                        checked += 1
                        if got != expected:
                            failed += 1
                            print(f"FAIL {fen} depth {depth}: expected {expected}, got {got}")
    except (EngineError, OSError, ValueError) as e:
        print(f"perft: stopped after {checked} counts: {e}")
        return 2
    print(f"perft: {checked - failed} passed, {failed} failed ({time.time() - start:.1f} s)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
