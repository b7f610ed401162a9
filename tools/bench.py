#!/usr/bin/env python3
"""Runs the engine's bench and prints its line: the node count is the search's signature.

The engine reads its input while the bench runs, so the end of input would end it early:
this keeps standard input open until the result arrives.

    tools/bench.py [engine command ...]      (default: build/mavo)
"""
import subprocess
import sys


def main():
    command = sys.argv[1:] or ["build/mavo"]
    engine = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    engine.stdin.write("uci\nbench\n")
    engine.stdin.flush()
    for line in engine.stdout:
        if line.startswith("# bench:"):
            print(line.strip())
            engine.stdin.write("quit\n")
            engine.stdin.flush()
            engine.wait(timeout=10)
            return 0
    print("no bench line", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
