#!/usr/bin/env python3
"""Prints which folder includes which, and fails when an include points up the layers.

Layers, lowest first: platform, board, engine, eval, search, protocol, startup. A file may
include its own folder and any lower one. tests/ and benchmarks/ may include everything.
"""
import pathlib
import re
import sys

LAYERS = ["platform", "board", "engine", "eval", "search", "protocol", "startup"]
INCLUDE = re.compile(r'^\s*#include\s+"([^/"]+)/[^"]+"', re.M)


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    edges, upward = {}, []
    for folder in LAYERS:
        for path in sorted((root / folder).glob("*.[ch]*")):
            for target in INCLUDE.findall(path.read_text()):
                if target == folder:
                    continue
                edges.setdefault(folder, set()).add(target)
                if target not in LAYERS or LAYERS.index(target) > LAYERS.index(folder):
                    upward.append(f"{path.relative_to(root)} includes {target}/")
    for folder in LAYERS:
        print(f"{folder:9} -> {', '.join(sorted(edges.get(folder, []), key=LAYERS.index)) or '-'}")
    for line in upward:
        print("upward include:", line)
    return 1 if upward else 0


if __name__ == "__main__":
    sys.exit(main())
