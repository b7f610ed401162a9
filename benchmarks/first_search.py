#!/usr/bin/env python3
"""The first searches of a fresh engine process, as a GUI or a match runner starts one.

Usage: benchmarks/first_search.py [--starts N] [--tries N] [--hash MB ...] [[--] ENGINE ...]

Prints, for each Hash size (default 1, 128 and 1024 MB):
  - depth 3: the worst and the median of N starts (default 10) of "go depth 3" from the start
    position, each in a new process, sent 0.3 s after "readyok" as a person or a GUI leaves it;
  - movetime 100: of N tries (default 15), each in a new process, "go movetime 100" sent at once
    after "readyok": how many answered after more than 100 ms, the median and the worst;
and once, in one process: how long "setoption name Hash value 8192" + "isready" takes until
"readyok", and "ucinewgame" + "isready" at that size, before any search and after one.

Times run from the moment the "go" (or the option) is written to the arrival of "bestmove" (or
"readyok"), stamped by tools/engine_process.py's reader thread. They are wall times: run it on
an otherwise quiet machine and compare two builds in the same run.
"""
import argparse
import os
import statistics
import sys
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from engine_process import EngineProcess, engine_argument, engine_command  # noqa: E402


def ready(engine, hash_mb):
    engine.send("uci")
    engine.expect("uciok", 30)
    engine.send(f"setoption name Hash value {hash_mb}")
    engine.send("isready")
    engine.expect("readyok", 60)


def timed(engine, lines, answer, timeout=60):
    """Milliseconds from writing the lines to the line whose first word is answer."""
    start = time.monotonic()
    engine.write("".join(line + "\n" for line in lines).encode())
    stamp, _ = engine.expect(answer, timeout)
    return (stamp - start) * 1000


def first_search(command, hash_mb, go, pause):
    with EngineProcess(command) as engine:
        ready(engine, hash_mb)
        time.sleep(pause)
        return timed(engine, ["position startpos", go], "bestmove")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--starts", type=int, default=10, help="starts of go depth 3 per size")
    parser.add_argument("--tries", type=int, default=15, help="tries of go movetime 100 per size")
    parser.add_argument("--hash", type=int, nargs="+", default=[1, 128, 1024], help="Hash sizes in MB")
    engine_argument(parser)
    args = parser.parse_args()
    command = engine_command(args.engine)

    print(f"engine: {' '.join(command)}")
    for mb in args.hash:
        depth = [first_search(command, mb, "go depth 3", 0.3) for _ in range(args.starts)]
        movetime = [first_search(command, mb, "go movetime 100", 0.0) for _ in range(args.tries)]
        late = sum(t > 100 for t in movetime)
        print(f"Hash {mb:5d}: go depth 3 worst {max(depth):6.1f} ms, median {statistics.median(depth):5.1f} ms "
              f"({args.starts} starts); go movetime 100 over 100 ms {late} of {args.tries}, "
              f"median {statistics.median(movetime):5.1f} ms, worst {max(movetime):6.1f} ms")
    with EngineProcess(command) as engine:
        ready(engine, 128)
        resize = timed(engine, ["setoption name Hash value 8192", "isready"], "readyok")
        fresh = timed(engine, ["ucinewgame", "isready"], "readyok")
        timed(engine, ["position startpos", "go depth 3"], "bestmove")
        clear = timed(engine, ["ucinewgame", "isready"], "readyok")
    print(f"Hash 8192: setoption name Hash value 8192 + isready {resize:.1f} ms; ucinewgame + isready "
          f"{fresh:.1f} ms before any search, {clear:.1f} ms after one")


if __name__ == "__main__":
    main()
