#!/usr/bin/env python3
"""Runs the engine's bench and prints its line: the node count is the search's signature.

The engine reads its input while the bench runs, so the end of input would end it early:
this keeps standard input open until the result arrives.

    tools/bench.py [engine command ...]      (default: build/mavo)

An engine that ends, or prints no bench line within ten minutes, is reported (exit status 1).
"""
import sys

from engine_process import EngineError, EngineProcess

TIMEOUT = 600  # seconds: a Debug or sanitizer build is many times slower


def bench_line(command):
    """The engine's bench line ("# bench: ..."); EngineError when it gives none."""
    with EngineProcess(command, command[-1], stderr=None) as engine:
        engine.send("uci\nbench")
        _, line = engine.read_until(lambda l: l.startswith("# bench:"), TIMEOUT, what="bench line")
        return line.strip()


def main():
    command = sys.argv[1:] or ["build/mavo"]
    try:
        print(bench_line(command))
        return 0
    except EngineError as e:
        print(f"no bench line: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
