#!/usr/bin/env python3
"""Compares the speed of two engine builds on the same tree, in figures a noisy machine
cannot spoil.

    tools/speed.py OLD NEW [--rounds N] [--no-callgrind]

1. Instructions: the fixed session below, run under valgrind's callgrind for each engine
   (both at once); the instruction count varies by a few parts in ten thousand between
   runs (the hash keys are seeded from the clock), so its ratio NEW/OLD is the firm figure. The session is sent one line at a time, each awaited (uciok, readyok,
   bestmove), as an interface would send it.
2. Wall time: N rounds of the bench, the two engines taking turns and swapping who goes
   first each round; the medians of the bench nps and their ratio NEW/OLD.

Speed work must not change the tree: the node counts and lines of the session's searches
and the bench node counts must be the same for both, or the tool says where they differ and
exits with status 1.
"""
import argparse
import os
import re
import statistics
import shutil
import sys
import tempfile
import threading

from bench import bench_line
from engine_process import EngineError, EngineProcess

# Default options; a middlegame to depth 10 and Kiwipete to depth 9, with a new game between.
SESSION = [
    ("uci", "uciok"),
    ("isready", "readyok"),
    ("position fen r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8", None),
    ("go depth 10", "bestmove"),
    ("ucinewgame", None),
    ("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q2/PPPBBPPP/R3K2R w KQkq - 0 1", None),
    ("go depth 9", "bestmove"),
]
SEARCH_TIMEOUT = 1800  # seconds: callgrind runs the engine some fifty times slower
BENCH_LINE = re.compile(r"# bench: (\d+) nodes \d+ ms (\d+) nps")


def search_result(lines, bestmove):
    """What must not change: the last score line's depth, nodes and line, and the move."""
    last = next((l for l in reversed(lines) if " pv " in l and l.startswith("info")), "")
    depth = re.search(r" depth (\d+)", last)
    nodes = re.search(r" nodes (\d+)", last)
    pv = last.split(" pv ", 1)[1] if " pv " in last else ""
    return (f"depth {depth[1] if depth else '?'} nodes {nodes[1] if nodes else '?'} pv {pv}; {bestmove}")


def run_session(engine, out_file, results, key):
    """Runs the session under callgrind; results[key] = (instructions, search results) or an
    error text."""
    command = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}", engine]
    searches = []
    try:
        with EngineProcess(command, engine) as e:
            for line, answer in SESSION:
                e.send(line)
                if answer is None:
                    continue
                seen = []
                _, last = e.read_until(answer, SEARCH_TIMEOUT, seen)
                if answer == "bestmove":
                    searches.append(search_result(seen, last))
            e.send("quit")
            if e.wait_exit(120) is None:
                raise EngineError(f"{engine} did not quit")
    except EngineError as error:
        results[key] = f"{engine}: {error}"
        return
    with open(out_file) as f:
        totals = re.search(r"^(?:summary|totals): (\d+)", f.read(), re.M)
    results[key] = (int(totals[1]), searches) if totals else f"{engine}: no totals in {out_file}"


def bench(engine):
    """(nodes, nps) of one bench run through the protocol's command."""
    line = bench_line([engine])
    m = BENCH_LINE.match(line)
    if not m:
        raise EngineError(f"{engine}: unreadable bench line: {line}")
    return int(m[1]), int(m[2])


def instructions(old, new):
    """Prints the callgrind figures; False when the searches differ or a run failed."""
    results = {}
    with tempfile.TemporaryDirectory() as tmp:
        runs = [threading.Thread(target=run_session, args=(engine, os.path.join(tmp, key), results, key))
                for key, engine in (("old", old), ("new", new))]
        for t in runs:
            t.start()
        for t in runs:
            t.join()
    errors = [r for r in results.values() if isinstance(r, str)]
    if errors:
        print("\n".join(errors), file=sys.stderr)
        return False
    (old_count, old_searches), (new_count, new_searches) = results["old"], results["new"]
    print("fixed session under callgrind (instructions):")
    print(f"  old {old_count:>15,}")
    print(f"  new {new_count:>15,}   new/old {new_count / old_count:.4f}")
    same = old_searches == new_searches
    for i, (a, b) in enumerate(zip(old_searches, new_searches), 1):
        print(f"  search {i}: {'same' if a == b else 'DIFFERENT'}: {b}")
        if a != b:
            print(f"            old: {a}")
    return same


def bench_rounds(old, new, rounds):
    """Prints the bench medians; False when a node count differs or a run failed."""
    engines = {"old": old, "new": new}
    nps = {"old": [], "new": []}
    counts = set()
    try:
        for r in range(rounds):
            for key in ("old", "new") if r % 2 == 0 else ("new", "old"):
                nodes, speed = bench(engines[key])
                counts.add(nodes)
                nps[key].append(speed)
    except EngineError as error:
        print(error, file=sys.stderr)
        return False
    old_median, new_median = statistics.median(nps["old"]), statistics.median(nps["new"])
    print(f"bench, {rounds} interleaved rounds (nps; median, then each run):")
    print(f"  old {old_median:>12,.0f}   {' '.join(map(str, nps['old']))}")
    print(f"  new {new_median:>12,.0f}   {' '.join(map(str, nps['new']))}")
    print(f"  new/old {new_median / old_median:.4f}")
    if len(counts) != 1:
        print(f"  bench node counts DIFFER: {sorted(counts)}")
        return False
    print(f"  bench nodes {counts.pop()} in every run")
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("old", help="the engine before the change")
    parser.add_argument("new", help="the engine after it")
    parser.add_argument("--rounds", type=int, default=5, help="bench runs of each engine (default 5)")
    parser.add_argument("--no-callgrind", action="store_true", help="the bench rounds only")
    args = parser.parse_args()
    for engine in (args.old, args.new):
        if not os.access(engine, os.X_OK):
            parser.error(f"{engine} is not an executable")
    if not args.no_callgrind and not shutil.which("valgrind"):
        parser.error("valgrind is missing (apt-get install valgrind), or use --no-callgrind")

    same = args.no_callgrind or instructions(args.old, args.new)
    same = bench_rounds(args.old, args.new, args.rounds) and same
    if not same:
        print("the two engines do not search the same tree")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
