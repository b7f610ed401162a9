#!/usr/bin/env python3
"""Compares the speed of two engine builds on the same tree: the time they take first, the
instructions they execute beside it.

    tools/speed.py OLD NEW [--rounds N] [--core C] [--no-callgrind]

1. Wall time: N rounds, the two engines taking turns and swapping who goes first each round,
   each round running the fixed session below and the bench once per engine. Both run on one
   core of their own (taskset, where it exists): by default the core that was idlest over a
   short look at /proc/stat. One untimed run of each comes first. Printed: the session's wall time and the bench nps, each with its
   median, its spread (the range of the runs over the median) and every run, and the ratios
   NEW/OLD of the medians.
2. Instructions: the same session under valgrind's callgrind for each engine (both at once).
   The count varies by a few parts in ten thousand between runs (the hash keys are seeded from
   the clock), so its ratio NEW/OLD is the figure a loaded machine cannot spoil; it is printed
   beside the wall time, which is what a change is judged by.

The session is sent one line at a time, each awaited (uciok, readyok, bestmove), as an
interface would send it. Speed work must not change the tree: the node counts and lines of the
session's searches and the bench node counts must be the same in every run of both, or the
tool says where they differ and exits with status 1.
"""
import argparse
import os
import re
import statistics
import shutil
import sys
import tempfile
import threading
import time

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


def session(command, name):
    """Runs the session from the engine's start to its exit: (seconds, search results)."""
    searches = []
    start = time.monotonic()
    with EngineProcess(command, name) as e:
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
            raise EngineError(f"{name} did not quit")
    return time.monotonic() - start, searches


def run_callgrind(engine, out_file, results, key):
    """The session under callgrind; results[key] = (instructions, search results) or an error text."""
    try:
        _, searches = session(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}", engine], engine)
    except EngineError as error:
        results[key] = f"{engine}: {error}"
        return
    with open(out_file) as f:
        totals = re.search(r"^(?:summary|totals): (\d+)", f.read(), re.M)
    results[key] = (int(totals[1]), searches) if totals else f"{engine}: no totals in {out_file}"


def bench(command, name):
    """(nodes, nps) of one bench run through the protocol's command."""
    line = bench_line(command)
    m = BENCH_LINE.match(line)
    if not m:
        raise EngineError(f"{name}: unreadable bench line: {line}")
    return int(m[1]), int(m[2])


def cpu_times():
    """Busy and total jiffies of each core, from /proc/stat; empty where there is none."""
    times = {}
    try:
        with open("/proc/stat") as f:
            for line in f:
                words = line.split()
                if re.fullmatch(r"cpu\d+", words[0]):
                    values = [int(v) for v in words[1:]]
                    idle = values[3] + (values[4] if len(values) > 4 else 0)
                    times[int(words[0][3:])] = (sum(values) - idle, sum(values))
    except OSError:
        pass
    return times


def idlest_core(look=1.0):
    """The core of this process's affinity that was least busy over `look` seconds, or None."""
    allowed = os.sched_getaffinity(0) if hasattr(os, "sched_getaffinity") else set()
    before = cpu_times()
    time.sleep(look)
    after = cpu_times()
    busy = {c: (after[c][0] - before[c][0]) / max(1, after[c][1] - before[c][1])
            for c in after if c in before and c in allowed}
    return min(busy, key=lambda c: (busy[c], c)) if busy else None


def spread(values):
    """The range of the runs over their median."""
    return (max(values) - min(values)) / statistics.median(values)


class Timings:
    """The wall-time figures of both engines; False from run() when a tree differs or a run failed."""

    def __init__(self, engines, pin):
        self.engines, self.pin = engines, pin
        self.seconds = {k: [] for k in engines}
        self.nps = {k: [] for k in engines}
        self.bench_counts = set()
        self.searches = {k: set() for k in engines}

    def run(self, rounds):
        try:
            # A first, untimed run of each: the binaries' pages and the table memory get warm.
            for key in ("old", "new"):
                session(self.pin + [self.engines[key]], self.engines[key])
            for r in range(rounds):
                for key in ("old", "new") if r % 2 == 0 else ("new", "old"):
                    command = self.pin + [self.engines[key]]
                    seconds, searches = session(command, self.engines[key])
                    self.seconds[key].append(seconds)
                    self.searches[key].add(tuple(searches))
                    nodes, speed = bench(command, self.engines[key])
                    self.bench_counts.add(nodes)
                    self.nps[key].append(speed)
        except EngineError as error:
            print(error, file=sys.stderr)
            return False
        return True

    def wall_ratio(self):
        return statistics.median(self.seconds["new"]) / statistics.median(self.seconds["old"])

    def print(self, rounds, where, instructions_ratio):
        beside = f"   (instructions new/old {instructions_ratio:.4f})" if instructions_ratio else ""
        print(f"session wall time, {rounds} interleaved rounds {where} (seconds; median, spread, each run):")
        for key in ("old", "new"):
            s = self.seconds[key]
            print(f"  {key} {statistics.median(s):8.3f}   {spread(s):6.1%}   {' '.join(f'{v:.3f}' for v in s)}")
        print(f"  new/old {self.wall_ratio():.4f}{beside}")
        print("bench nps, the same rounds (median, spread, each run):")
        for key in ("old", "new"):
            n = self.nps[key]
            print(f"  {key} {statistics.median(n):>12,.0f}   {spread(n):6.1%}   {' '.join(map(str, n))}")
        print(f"  new/old {statistics.median(self.nps['new']) / statistics.median(self.nps['old']):.4f}")

    def same(self):
        same = True
        if len(self.bench_counts) != 1:
            print(f"  bench node counts DIFFER: {sorted(self.bench_counts)}")
            same = False
        else:
            print(f"  bench nodes {next(iter(self.bench_counts))} in every run")
        results = self.searches["old"] | self.searches["new"]
        if len(results) != 1:
            print("  session searches DIFFER between runs:")
            for r in sorted(results):
                print(f"    {' | '.join(r)}")
            same = False
        return same


def instructions(old, new):
    """The callgrind figures: (old count, new count, same searches), or None when a run failed."""
    results = {}
    with tempfile.TemporaryDirectory() as tmp:
        runs = [threading.Thread(target=run_callgrind, args=(engine, os.path.join(tmp, key), results, key))
                for key, engine in (("old", old), ("new", new))]
        for t in runs:
            t.start()
        for t in runs:
            t.join()
    errors = [r for r in results.values() if isinstance(r, str)]
    if errors:
        print("\n".join(errors), file=sys.stderr)
        return None
    return results["old"], results["new"]


def print_instructions(counts):
    (old_count, old_searches), (new_count, new_searches) = counts
    print("fixed session under callgrind (instructions):")
    print(f"  old {old_count:>15,}")
    print(f"  new {new_count:>15,}   new/old {new_count / old_count:.4f}")
    for i, (a, b) in enumerate(zip(old_searches, new_searches), 1):
        print(f"  search {i}: {'same' if a == b else 'DIFFERENT'}: {b}")
        if a != b:
            print(f"            old: {a}")
    return old_searches == new_searches


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("old", help="the engine before the change")
    parser.add_argument("new", help="the engine after it")
    parser.add_argument("--rounds", type=int, default=5, help="timed rounds of each engine (default 5)")
    parser.add_argument("--core", type=int, help="the core to run the timed rounds on (default: the idlest)")
    parser.add_argument("--no-callgrind", action="store_true", help="the timed rounds only")
    args = parser.parse_args()
    for engine in (args.old, args.new):
        if not os.access(engine, os.X_OK):
            parser.error(f"{engine} is not an executable")
    if not args.no_callgrind and not shutil.which("valgrind"):
        parser.error("valgrind is missing (apt-get install valgrind), or use --no-callgrind")

    pin, where = [], "unpinned (no taskset)"
    if shutil.which("taskset"):
        core = args.core if args.core is not None else idlest_core()
        if core is not None:
            pin, where = ["taskset", "-c", str(core)], f"on core {core}"
    timings = Timings({"old": args.old, "new": args.new}, pin)
    same = timings.run(args.rounds)
    counts = None if args.no_callgrind or not same else instructions(args.old, args.new)
    if not args.no_callgrind and counts is None:
        same = False
    if same or timings.seconds["new"]:
        if timings.seconds["old"] and timings.seconds["new"]:
            ratio = counts[1][0] / counts[0][0] if counts else None
            timings.print(args.rounds, where, ratio)
            same = timings.same() and same
    if counts:
        same = print_instructions(counts) and same
    if not same:
        print("the two engines do not search the same tree")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
