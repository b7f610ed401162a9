#!/usr/bin/env python3
"""Stress and fault tests of the engine process over both protocols, bounded in time.

    tools/stress.py [--stop-rounds 1000] [--question-rounds 300] [ENGINE_COMMAND ...]

Each check starts the engine afresh and fails on a crash, a hang (no awaited line within
--timeout seconds), an illegal or missing move, or a duplicate answer. Legal moves come from
Debian's Stockfish ("go perft 1") where it is installed, else from a second engine process
("legalmoves"). Positions are the shared opening suite (../shared/openings) when it is there.
The engine command defaults to build/mavo of this repository. Prints one line per check and a
closing "N passed, N failed".
"""

import argparse
import os
import random
import re
import signal
import sys
import time

from engine_process import ROOT, EngineError, EngineProcess, engine_argument, engine_command

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"


def launch(command, protocol=None):
    """A fresh engine process, past the protocol's greeting when one is named. Closing it
    kills the process without a "quit": the checks end their sessions themselves."""
    e = EngineProcess(command, "engine", quit_command=None)
    try:
        if protocol == "uci":
            e.send("uci")
            matching_line(e, r"^uciok")
        elif protocol == "xboard":
            e.send("xboard\nprotover 2")
            matching_line(e, r"^feature done=1")
    except EngineError:
        e.close()
        raise
    return e


def matching_line(e, pattern, seen=None):
    """The first line matching pattern, within --timeout; lines before it go to seen."""
    return e.expect(re.compile(pattern).search, args.timeout, seen, f"line matching {pattern!r}")[1]


class StockfishOracle:
    def __init__(self, program):
        self.engine = launch([program], "uci")
        self.cache = {}

    def legal(self, fen):
        if fen not in self.cache:
            self.engine.send("position fen %s\ngo perft 1" % fen)
            moves, seen = [], []
            matching_line(self.engine, r"^Nodes searched", seen)
            for line in seen:
                m = re.match(r"^([a-h][1-8][a-h][1-8][qrbn]?): \d+", line)
                if m:
                    moves.append(m.group(1))
            self.cache[fen] = set(moves)
        return self.cache[fen]


class EngineOracle:
    """The engine's own "legalmoves" in a separate UCI process (castling as e1g1)."""

    def __init__(self, command):
        self.engine = launch(command, "uci")
        self.cache = {}

    def legal(self, fen):
        if fen not in self.cache:
            self.engine.send("position fen %s\nlegalmoves\nisready" % fen)
            seen = []
            matching_line(self.engine, r"^readyok", seen)
            self.cache[fen] = {m.group(1) for m in (re.match(r"^# ([a-h][1-8][a-h][1-8][qrbn]?)$", s) for s in seen) if m}
        return self.cache[fen]


def load_positions():
    path = os.path.join(ROOT, "..", "shared", "openings", "standard.epd")
    fens = []
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                fields = line.split(";")[0].split()
                if len(fields) >= 4:
                    fens.append(" ".join(fields[:4] + (fields[4:6] if len(fields) >= 6 else ["0", "1"])))
    return fens or [START, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"]


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


# Checks. Each returns a short summary or raises EngineError.

def check_end_of_input_mid_search():
    # The search ends by its limits (after its first iteration when it has none), its answer
    # is printed, then the engine ends with status 0.
    cases = (("uci", "position startpos\ngo infinite", r"^bestmove "), ("uci", "go depth 10", r"^bestmove "),
             ("uci", "go ponder", r"^bestmove "), ("xboard", "new\nanalyze", None),
             ("xboard", "new\nsd 10\ngo", r"^move "), ("xboard", "new\nhard\ngo", r"^move "))
    for protocol, commands, answer in cases:
        e = launch(engine, protocol)
        try:
            e.send(commands)
            time.sleep(0.3)
            e.proc.stdin.close()
            status = e.wait_exit(args.timeout)
            if status is None:
                raise EngineError("%s: still running %.0f s after its input ended" % (protocol, args.timeout))
            if status != 0:
                raise EngineError("%s: exit status %s at end of input" % (protocol, status))
            if answer:
                lines = []
                deadline = time.monotonic() + args.timeout
                try:
                    while (got := e.get(deadline)) is not None:
                        lines.append(got[1])
                except EngineError:
                    pass  # the end of its output
                if not any(line and re.search(answer, line) for line in lines):
                    raise EngineError("%s: no %r after %r and the end of input" % (protocol, answer, commands))
        finally:
            e.close()
    return "%d sessions answered and ended with status 0" % len(cases)


def check_quit_mid_search():
    for protocol, commands in (("uci", "go infinite"), ("uci", "go ponder wtime 1000 btime 1000"),
                               ("xboard", "new\nanalyze"), ("xboard", "new\nhard\nsd 40\ngo")):
        e = launch(engine, protocol)
        try:
            e.send(commands)
            time.sleep(0.3)
            e.send("quit")
            status = e.wait_exit(args.timeout)
            if status != 0:
                raise EngineError("%s: %s after quit" % (protocol, "still running" if status is None else "status %s" % status))
        finally:
            e.close()
    return "4 sessions ended with status 0"


def check_stop_after_go():
    e = launch(engine, "uci")
    rng = random.Random(1)
    try:
        for i in range(args.stop_rounds):
            fen = rng.choice(positions)
            go = rng.choice(["go", "go infinite", "go depth 30", "go wtime 100000 btime 100000",
                             "go ponder wtime 5000 btime 5000", "go movetime 100000"])
            e.write(("position fen %s\n%s\nstop\n" % (fen, go)).encode())
            line = matching_line(e, r"^bestmove")
            move = line.split()[1]
            if move not in oracle.legal(fen):
                raise EngineError("round %d: illegal %r in %s after %r" % (i, line, fen, go))
            e.send("isready")
            seen = []
            matching_line(e, r"^readyok", seen)
            if any(s.startswith("bestmove") for s in seen):
                raise EngineError("round %d: a second bestmove after %r" % (i, go))
        e.send("quit")
        if e.wait_exit(args.timeout) != 0:
            raise EngineError("no clean exit after quit")
    finally:
        e.close()
    return "%d legal bestmoves, none repeated" % args.stop_rounds


def check_isready_flood():
    e = launch(engine, "uci")
    try:
        e.send("position startpos\ngo infinite")
        time.sleep(0.2)
        e.write(b"isready\n" * 10000)
        count, other = 0, []
        while count < 10000:
            if matching_line(e, r"^(readyok|bestmove)", other).startswith("bestmove"):
                raise EngineError("bestmove before stop, after %d readyok" % count)
            count += 1
        e.send("stop")
        line = matching_line(e, r"^bestmove")
        if line.split()[1] not in oracle.legal(START):
            raise EngineError("illegal %r" % line)
    finally:
        e.close()
    return "10000 readyok during one search, then %s" % line


def check_question_after_go():
    e = launch(engine, "xboard")
    rng = random.Random(2)
    try:
        e.send("easy")
        for i in range(args.question_rounds):
            fen = rng.choice(positions)
            e.write(("new\nforce\nsetboard %s\ngo\n?\n" % fen).encode())
            line = matching_line(e, r"^move ")
            move = line.split()[1]
            if move not in oracle.legal(fen):
                raise EngineError("round %d: illegal %r in %s" % (i, line, fen))
            e.send("force\nping %d" % (i + 1))
            seen = []
            matching_line(e, r"^pong %d$" % (i + 1), seen)
            if any(s.startswith("move ") for s in seen):
                raise EngineError("round %d: a second move" % i)
    finally:
        e.close()
    return "%d legal moves, none repeated" % args.question_rounds


def fen_after(e):
    e.send("printposition\nisready")
    seen = []
    matching_line(e, r"^readyok", seen)
    for s in seen:
        m = re.match(r"^#\s+FEN: (.*)$", s)
        if m:
            return m.group(1)
    raise EngineError("printposition printed no FEN")


def check_long_lines():
    e = launch(engine, "uci")
    try:
        # 1 MB exactly, without its newline: knights out and back, then e2e4.
        head, tail = b"position startpos moves ", b"e2e4"
        cycle = b"g1f3 g8f6 f3g1 f6g8 "
        body = cycle * (((1 << 20) - len(head) - len(tail)) // len(cycle))
        line = head + body + b" " * ((1 << 20) - len(head) - len(body) - len(tail)) + tail
        assert len(line) == 1 << 20
        e.write(line + b"\n")
        fen = fen_after(e)
        if not fen.startswith("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 "):
            raise EngineError("after the 1 MB line: %s" % fen)
        e.send("go depth 3")
        matching_line(e, r"^bestmove")
        # 8 MB: dropped whole, the position stays.
        e.send("position startpos moves d2d4")
        big = head + cycle * ((8 << 20) // len(cycle)) + tail
        e.write(big + b"\n")
        fen2 = fen_after(e)
        if not fen2.startswith("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1"):
            raise EngineError("after the 8 MB line: %s" % fen2)
        e.send("quit")
        if e.wait_exit(args.timeout) != 0:
            raise EngineError("no clean exit after quit")
    finally:
        e.close()
    return "1 MB line taken (%d moves), 8 MB line dropped" % (len(body) // 5 + 1)


def garbage(rng, size):
    data = bytearray(rng.getrandbits(8) for _ in range(size))
    for i in range(0, size, rng.randint(20, 400)):
        data[i] = 10  # lines of all lengths
    return bytes(data)


def check_garbage():
    rng = random.Random(3)
    results = []
    # As the first line: no protocol is named, the engine ends.
    for n in range(20):
        e = launch(engine)
        try:
            try:
                e.write(garbage(rng, 4096))
                e.proc.stdin.close()
            except (EngineError, BrokenPipeError):
                pass
            status = e.wait_exit(args.timeout)
            if status is None:
                raise EngineError("garbage as first line: still running")
            if status < 0:
                raise EngineError("garbage as first line: killed by signal %d" % -status)
        finally:
            e.close()
    results.append("20 garbage starts ended")
    for protocol, probe, answer in (("uci", "stop\nisready", r"^readyok"), ("xboard", "force\nping 99", r"^pong 99")):
        e = launch(engine, protocol)
        try:
            for _ in range(16):
                e.write(garbage(rng, 1 << 16))
                e.send(probe)
                matching_line(e, answer)
            if e.proc.poll() is not None:
                raise EngineError("%s: ended on garbage" % protocol)
        finally:
            e.close()
        results.append("%s survived 1 MB of garbage" % protocol)
    return ", ".join(results)


def check_closed_output():
    results = []
    cases = (("uci", "go infinite", "close both"), ("uci", None, "close stdout, then search"),
             ("uci", "go infinite", "close stdout, then quit"), ("xboard", "new\nanalyze", "close both"),
             ("xboard", None, "close stdout, then play"))
    for protocol, before, how in cases:
        e = launch(engine, protocol)
        try:
            if before:
                e.send(before)
                time.sleep(0.2)
            e.proc.stdout.close()
            try:
                if how == "close stdout, then search":
                    e.send("go depth 8")
                elif how == "close stdout, then play":
                    e.send("new\nsd 8\ngo")
                elif how == "close stdout, then quit":
                    e.send("quit")
                time.sleep(0.5)
                e.proc.stdin.close()
            except (EngineError, BrokenPipeError):
                pass
            status = e.wait_exit(args.timeout)
            if status is None:
                # Still there: it must at least not spin.
                start = cpu_ticks(e.proc.pid)
                time.sleep(2)
                used = cpu_ticks(e.proc.pid) - start
                raise EngineError("%s, %s: still running %.0f s later, %d CPU ticks in 2 s" % (protocol, how, args.timeout, used))
            results.append("%s %s: ended (%s)" % (protocol, how, "status %d" % status if status >= 0 else signal.Signals(-status).name))
        finally:
            e.close()
    return "; ".join(results)


CHECKS = [
    ("end of input during a search", check_end_of_input_mid_search),
    ("quit during a search", check_quit_mid_search),
    ("stop right after go", check_stop_after_go),
    ("10000 isready during a search", check_isready_flood),
    ("xboard ? right after go", check_question_after_go),
    ("1 MB and 8 MB lines", check_long_lines),
    ("binary garbage on stdin", check_garbage),
    ("output closed by the interface", check_closed_output),
]


def main():
    global args, engine, oracle, positions
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    parser.add_argument("--stop-rounds", type=int, default=1000)
    parser.add_argument("--question-rounds", type=int, default=300)
    parser.add_argument("--timeout", type=float, default=20.0, help="seconds to wait for an awaited line")
    parser.add_argument("--only", help="run only the checks whose name contains this text")
    engine_argument(parser)
    args = parser.parse_args()
    engine = engine_command(args.engine)
    positions = load_positions()
    oracle = StockfishOracle(args.stockfish) if os.path.exists(args.stockfish) else EngineOracle(engine)
    passed = failed = 0
    for name, check in CHECKS:
        if args.only and args.only not in name:
            continue
        start = time.monotonic()
        try:
            summary = check()
            passed += 1
            print("ok   %-32s %5.1f s  %s" % (name, time.monotonic() - start, summary), flush=True)
        except (EngineError, OSError) as error:
            failed += 1
            print("FAIL %-32s %5.1f s  %s" % (name, time.monotonic() - start, error), flush=True)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
