#!/usr/bin/env python3
"""Drives the engine through a pipe under UCI and xboard and checks that it hears input while
it searches: "stop" during "go infinite", "isready" and "stop" sent in one write, "go mate 1"
ending by itself while input stays open, "?" during xboard thinking, "quit" during a search.

    tools/pipe_check.py ENGINE_COMMAND...      e.g. wine pipe_relay.exe build-win64/mavo.exe

Prints the lines exchanged (shortened) and exits 1 at the first expectation not met in time.
"""
import sys

from engine_process import EngineError, EngineProcess

START_TIMEOUT = 60  # wine may create its prefix on first use
TIMEOUT = 20


class Engine(EngineProcess):
    def send(self, text):
        """Writes text in one write: several lines arrive together."""
        shown = text.rstrip("\n").replace("\n", " | ")
        print(f"  > {shown}")
        self.write(text.encode())

    def expect(self, test, what, timeout=TIMEOUT, before=None):
        """Reads until a line passes test; a line passing before first is a failure."""
        seen = []
        try:
            _, line = self.read_until(lambda l: test(l) or bool(before and before(l)), timeout, seen, what)
        except EngineError as e:
            fail(f"engine ended before {what}" if e.ended else f"{what}: not seen within {timeout} s")
        if before and before(line):
            fail(f"'{line}' came before {what}")
        print(f"  < {line[:100]}")
        return line

    def ended(self, timeout=TIMEOUT):
        status = self.wait_exit(timeout)
        if status is None:
            fail(f"engine still running {timeout} s after quit")
        return status


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def depth_of(line):
    words = line.split()
    return int(words[words.index("depth") + 1]) if "depth" in words[:-1] else -1


def thinking_depth(line):
    first = line.split()[:1]
    return int(first[0]) if first and first[0].isdigit() else -1


def uci(command):
    print("UCI")
    e = Engine(command, "engine")
    e.send("uci\n")
    e.expect(lambda l: l == "uciok", "uciok", START_TIMEOUT)
    e.send("isready\n")
    e.expect(lambda l: l == "readyok", "readyok")

    # Deepening without any input proves that the poll does not wait for a line.
    e.send("position startpos\ngo infinite\n")
    e.expect(lambda l: l.startswith("info") and depth_of(l) >= 5, "an iteration of depth 5")
    e.send("stop\n")
    e.expect(lambda l: l.startswith("bestmove"), "bestmove after stop")

    # Both lines arrive in one read: the second is found in the engine's own buffer.
    e.send("position startpos moves e2e4\ngo infinite\n")
    e.expect(lambda l: l.startswith("info") and depth_of(l) >= 3, "an iteration of depth 3")
    e.send("isready\nstop\n")
    e.expect(lambda l: l == "readyok", "readyok during the search", before=lambda l: l.startswith("bestmove"))
    e.expect(lambda l: l.startswith("bestmove"), "bestmove after isready and stop")

    e.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1\ngo mate 1\n")
    e.expect(lambda l: l.startswith("info score mate 1 "), "a mate in 1 score")
    best = e.expect(lambda l: l.startswith("bestmove"), "bestmove")
    if best.split()[1:2] != ["d1d8"]:
        fail(f"'{best}' instead of bestmove d1d8")
    e.send("isready\n")
    e.expect(lambda l: l == "readyok", "readyok after the mate search")

    e.send("position startpos\ngo infinite\n")
    e.expect(lambda l: l.startswith("info") and depth_of(l) >= 3, "an iteration of depth 3")
    e.send("quit\n")
    status = e.ended()
    if status != 0:
        fail(f"exit status {status} after quit")
    print("  (ended, status 0)")


def xboard(command):
    print("xboard")
    e = Engine(command, "engine")
    e.send("xboard\nprotover 2\n")
    e.expect(lambda l: l.startswith("feature") and "done=1" in l, "feature done=1", START_TIMEOUT)
    e.send("new\npost\nst 60\ngo\n")
    e.expect(lambda l: thinking_depth(l) >= 5, "a thinking line of depth 5")
    e.send("?\n")
    e.expect(lambda l: l.startswith("move "), "move after ?")
    e.send("ping 7\n")
    e.expect(lambda l: l == "pong 7", "pong 7")
    e.send("quit\n")
    status = e.ended()
    if status != 0:
        fail(f"exit status {status} after quit")
    print("  (ended, status 0)")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    command = sys.argv[1:]
    try:
        uci(command)
        xboard(command)
    except EngineError as e:  # it ended while being written to
        fail(str(e))
    print("pipe checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
