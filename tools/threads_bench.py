#!/usr/bin/env python3
"""How the parallel search scales: at 1, 2, 4 and 8 threads, each of 30 positions (the bench's)
searched from a cleared table to a fixed depth. Prints, per thread count, the summed nodes and
time, the speed (nodes per second of all threads) and its ratio to one thread's, and the time
to reach the depth (the main thread's) and its ratio to one thread's: the geometric mean of
the per-position ratios, so that no single long position decides it.

Usage: tools/threads_bench.py [--depth D] [--threads 1,2,4,8] [--positions N] [--hash MB] [ENGINE]
       tools/threads_bench.py --stops N [--threads 8] [ENGINE]

--stops N: instead, N searches ("go infinite", stopped after 50 to 500 ms) at the largest
thread count, and the time from "stop" to "bestmove": the worst, the median and the mean.

A figure of speed, not a test: run it on an otherwise idle machine with at least as many
cores as the largest thread count.
"""
import argparse
import math
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_process import ROOT, EngineProcess, engine_argument, engine_command, first_word  # noqa: E402


def bench_positions():
    """The FENs of the bench, as protocol/bench.cpp lists them."""
    with open(os.path.join(ROOT, "protocol", "bench.cpp")) as f:
        text = f.read()
    return re.findall(r'"([pnbrqkPNBRQK1-8]+(?:/[pnbrqkPNBRQK1-8]+){7} [wb] [^"]+)"', text)


def search(engine, fen, depth, timeout):
    """(nodes, ms) of a search to the depth from a cleared table: the last score line's."""
    engine.send("ucinewgame")
    engine.send(f"position fen {fen}")
    engine.send("isready")
    engine.expect("readyok", 60)
    engine.send(f"go depth {depth}")
    nodes = ms = 0
    start = time.monotonic()
    while True:
        _, line = engine.expect(lambda l: l.startswith("info score") or l.startswith("bestmove"),
                                timeout - (time.monotonic() - start))
        if line.startswith("bestmove"):
            return nodes, ms
        words = line.split()
        nodes = int(words[words.index("nodes") + 1])
        ms = int(words[words.index("time") + 1])


def stop_latency(command, threads, stops, fens):
    """Milliseconds from each "stop" to its "bestmove", stamped as the lines arrive."""
    import random
    rng = random.Random(1)
    times = []
    with EngineProcess(command, "engine") as engine:
        engine.send("uci")
        engine.expect("uciok", 10)
        engine.send(f"setoption name Threads value {threads}")
        for k in range(stops):
            engine.send(f"position fen {fens[k % len(fens)]}")
            engine.send("isready")
            engine.expect("readyok", 60)
            engine.send("go infinite")
            time.sleep(rng.uniform(0.05, 0.5))
            sent = time.monotonic()
            engine.send("stop")
            arrived, _ = engine.expect(first_word("bestmove"), 30)
            times.append((arrived - sent) * 1000)
    times.sort()
    print(f"{stops} stops at {threads} threads: worst {times[-1]:.1f} ms, median {times[len(times) // 2]:.1f} ms, "
          f"mean {sum(times) / len(times):.1f} ms")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--depth", type=int, default=13)
    p.add_argument("--threads", default="1,2,4,8")
    p.add_argument("--positions", type=int, default=30)
    p.add_argument("--hash", type=int, default=128)
    p.add_argument("--timeout", type=float, default=600, help="seconds for one search")
    p.add_argument("--stops", type=int, help="measure the time from stop to bestmove instead")
    engine_argument(p)
    args = p.parse_args()
    command = engine_command(args.engine)
    fens = bench_positions()[:args.positions]
    counts = [int(t) for t in args.threads.split(",")]
    if args.stops:
        stop_latency(command, max(counts), args.stops, fens)
        return
    results = {}
    for threads in counts:
        with EngineProcess(command, "engine") as engine:
            engine.send("uci")
            engine.expect("uciok", 10)
            engine.send(f"setoption name Hash value {args.hash}")
            engine.send(f"setoption name Threads value {threads}")
            results[threads] = [search(engine, fen, args.depth, args.timeout) for fen in fens]
        nodes = sum(n for n, _ in results[threads])
        ms = sum(t for _, t in results[threads])
        print(f"# {threads} threads: {nodes} nodes in {ms} ms", file=sys.stderr, flush=True)

    base = results[counts[0]]
    print(f"{len(fens)} positions to depth {args.depth}, Hash {args.hash} MB, {os.cpu_count()} cores")
    print(f"{'threads':>7} {'nodes':>12} {'ms':>9} {'nps':>10} {'nps ratio':>9} {'ttd ratio':>9}")
    for threads in counts:
        rows = results[threads]
        nodes = sum(n for n, _ in rows)
        ms = sum(t for _, t in rows)
        nps = nodes * 1000 // max(ms, 1)
        base_nps = sum(n for n, _ in base) * 1000 / max(sum(t for _, t in base), 1)
        # Time to depth: geometric mean of each position's time against one thread's.
        logs = [math.log(max(t, 1) / max(b, 1)) for (_, t), (_, b) in zip(rows, base)]
        ttd = math.exp(sum(logs) / len(logs))
        print(f"{threads:>7} {nodes:>12} {ms:>9} {nps:>10} {nps / base_nps:>9.2f} {ttd:>9.2f}")


if __name__ == "__main__":
    main()
