#!/usr/bin/env python3
"""Games from one opening at a strength setting against one opponent: how many differ.

Plays GAMES games (Mavo with each colour in turn) from a single opening through
tools/levels/match.sh, then counts the distinct move sequences; or, given --count PGN, only
counts those of games already played (.pgn or .pgn.gz).

    tools/levels/variety.py --mavo build/mavo --elo 1400 --opponent hoichess --pgn out.pgn
    tools/levels/variety.py --count out.pgn
"""
import argparse
import collections
import gzip
import os
import pathlib
import re
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
BOOK = HERE.parent.parent.parent / "shared" / "openings" / "standard.epd"


def move_sequences(pgn):
    games = []
    data = pathlib.Path(pgn).read_bytes()
    text = (gzip.decompress(data) if pgn.endswith(".gz") else data).decode(errors="replace")
    for chunk in text.split("[Event ")[1:]:
        tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]', "[Event " + chunk, re.M))
        body = chunk.split("\n\n", 1)[1] if "\n\n" in chunk else ""
        body = re.sub(r"\{[^}]*\}", " ", body)
        moves = [w for w in body.split() if not re.match(r"^(\d+\.+|1-0|0-1|1/2-1/2|\*)$", w)]
        games.append((tags.get("White", "?"), tags.get("Black", "?"), tags.get("Result", "?"), " ".join(moves)))
    return games


def report(pgn):
    games = move_sequences(pgn)
    counts = collections.Counter(g[3] for g in games)
    results = collections.Counter(f"{g[0]} - {g[1]} {g[2]}" for g in games)
    print(f"{len(games)} games, {len(counts)} different")
    for line, n in sorted(results.items()):
        print(f"  {n:3d} x {line}")
    repeated = [n for n in counts.values() if n > 1]
    if repeated:
        print(f"  repeated sequences: {sorted(repeated, reverse=True)}")
    return len(counts)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--count", help="only count the games of this PGN")
    ap.add_argument("--mavo", default="build/mavo")
    ap.add_argument("--elo", type=int, default=1400)
    ap.add_argument("--opponent", default="hoichess")
    ap.add_argument("--games", type=int, default=20)
    ap.add_argument("--opening", help="an EPD line (default: the first of the standard book)")
    ap.add_argument("--pgn", default="variety.pgn")
    ap.add_argument("--concurrency", type=int, default=6, help="games at once (at most 6)")
    args = ap.parse_args()
    if args.count:
        report(args.count)
        return 0
    opening = args.opening or BOOK.read_text().splitlines()[0]
    with tempfile.NamedTemporaryFile("w", suffix=".epd", delete=False) as f:
        f.write(opening.strip() + "\n")
    print(f"opening: {opening.strip()}")
    env = dict(os.environ, BOOK=f.name)
    command = [str(HERE / "match.sh"), args.mavo, str(args.elo), args.opponent, str(args.games), args.pgn,
               str(args.concurrency)]
    subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL)
    os.unlink(f.name)
    report(args.pgn)
    return 0


if __name__ == "__main__":
    sys.exit(main())
