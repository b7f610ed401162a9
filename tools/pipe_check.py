#!/usr/bin/env python3
"""Drives the engine through a pipe under UCI and xboard and checks that it hears input while
it searches: "stop" during "go infinite", "isready" and "stop" sent in one write, "go mate 1"
ending by itself while input stays open, "?" during xboard thinking, "quit" during a search.

    tools/pipe_check.py [ENGINE_COMMAND ...]      e.g. wine pipe_relay.exe build-win64/mavo.exe

The engine command defaults to build/mavo of this repository. Prints the lines exchanged
(shortened) and exits 1 at the first expectation not met in time.
"""
import argparse
import sys

from engine_process import EngineError, EngineProcess, engine_argument, engine_command

START_TIMEOUT = 60  # wine may create its prefix on first use
TIMEOUT = 20


def send(e, text):
    """Writes the lines in one write: several lines arrive together. Shows them."""
    shown = text.replace("\n", " | ")
    print(f"  > {shown}")
    e.send(text)


def shown(got):
    """The line of an expect, shown (shortened)."""
    print(f"  < {got[1][:100]}")
    return got[1]


def ended(e):
    """Fails unless the engine ends with status 0 within TIMEOUT seconds."""
    status = e.wait_exit(TIMEOUT)
    if status is None:
        raise EngineError(f"engine still running {TIMEOUT} s after quit")
    if status != 0:
        raise EngineError(f"exit status {status} after quit")
    print("  (ended, status 0)")


def depth_of(line):
    words = line.split()
    return int(words[words.index("depth") + 1]) if "depth" in words[:-1] else -1


def thinking_depth(line):
    first = line.split()[:1]
    return int(first[0]) if first and first[0].isdigit() else -1


def uci(e):
    print("UCI")
    send(e, "uci")
    shown(e.expect(lambda l: l == "uciok", START_TIMEOUT, what="uciok"))
    send(e, "isready")
    shown(e.expect(lambda l: l == "readyok", TIMEOUT, what="readyok"))

    # Deepening without any input proves that the poll does not wait for a line.
    send(e, "position startpos\ngo infinite")
    shown(e.expect(lambda l: l.startswith("info") and depth_of(l) >= 5, TIMEOUT, what="an iteration of depth 5"))
    send(e, "stop")
    shown(e.expect(lambda l: l.startswith("bestmove"), TIMEOUT, what="bestmove after stop"))

    # Both lines arrive in one read: the second is found in the engine's own buffer.
    send(e, "position startpos moves e2e4\ngo infinite")
    shown(e.expect(lambda l: l.startswith("info") and depth_of(l) >= 3, TIMEOUT, what="an iteration of depth 3"))
    send(e, "isready\nstop")
    shown(e.expect(lambda l: l == "readyok", TIMEOUT, what="readyok during the search", before=lambda l: l.startswith("bestmove")))
    shown(e.expect(lambda l: l.startswith("bestmove"), TIMEOUT, what="bestmove after isready and stop"))

    send(e, "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1\ngo mate 1")
    shown(e.expect(lambda l: l.startswith("info score mate 1 "), TIMEOUT, what="a mate in 1 score"))
    best = shown(e.expect(lambda l: l.startswith("bestmove"), TIMEOUT, what="bestmove"))
    if best.split()[1:2] != ["d1d8"]:
        raise EngineError(f"'{best}' instead of bestmove d1d8")
    send(e, "isready")
    shown(e.expect(lambda l: l == "readyok", TIMEOUT, what="readyok after the mate search"))

    send(e, "position startpos\ngo infinite")
    shown(e.expect(lambda l: l.startswith("info") and depth_of(l) >= 3, TIMEOUT, what="an iteration of depth 3"))
    send(e, "quit")
    ended(e)


def xboard(e):
    print("xboard")
    send(e, "xboard\nprotover 2")
    shown(e.expect(lambda l: l.startswith("feature") and "done=1" in l, START_TIMEOUT, what="feature done=1"))
    send(e, "new\npost\nst 60\ngo")
    shown(e.expect(lambda l: thinking_depth(l) >= 5, TIMEOUT, what="a thinking line of depth 5"))
    send(e, "?")
    shown(e.expect(lambda l: l.startswith("move "), TIMEOUT, what="move after ?"))
    send(e, "ping 7")
    shown(e.expect(lambda l: l == "pong 7", TIMEOUT, what="pong 7"))
    send(e, "quit")
    ended(e)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    engine_argument(parser)
    command = engine_command(parser.parse_args().engine)
    try:
        for check in (uci, xboard):
            with EngineProcess(command, "engine") as e:
                check(e)
    except EngineError as e:
        print(f"FAIL: {e}")
        return 1
    print("pipe checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
