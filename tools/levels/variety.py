#!/usr/bin/python3
"""Games from one opening at a strength setting against one opponent: how many differ.

Plays GAMES games (Mavo with each colour in turn) from a single opening through
tools/levels/ladder.py, then counts the distinct move sequences (read with python-chess);
or, given --count PGN, only counts those of games already played (.pgn or .pgn.gz).

    tools/levels/variety.py --mavo build/mavo --elo 1400 --opponent hoichess --pgn out.pgn
    tools/levels/variety.py --count out.pgn [--python-chess DIR]
"""
import argparse
import collections
import pathlib
import shutil
import subprocess
import sys
import tempfile

import rate

HERE = pathlib.Path(__file__).resolve().parent
BOOK = HERE.parent.parent.parent / "shared" / "openings" / "standard.epd"


def report(pgn):
    games = rate.read_games([pgn], moves=True)
    counts = collections.Counter(g["Moves"] for g in games)
    results = collections.Counter(f'{g["White"]} - {g["Black"]} {g["Result"]}' for g in games)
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
    ap.add_argument("--elo", default="1400", help='a UCI_Elo value or "full"')
    ap.add_argument("--opponent", default="hoichess")
    ap.add_argument("--games", type=int, default=20)
    ap.add_argument("--tc", default="10+0.1")
    ap.add_argument("--opening", help="an EPD line (default: the first of the standard book)")
    ap.add_argument("--pgn", default="variety.pgn")
    ap.add_argument("--concurrency", type=int, default=6, help="games at once")
    ap.add_argument("--python-chess", help="the unpacked python-chess (the folder holding chess/)")
    args = ap.parse_args()
    rate.import_python_chess(args.python_chess)
    if args.count:
        report(args.count)
        return 0
    opening = args.opening or BOOK.read_text().splitlines()[0]
    print(f"opening: {opening.strip()}")
    with tempfile.TemporaryDirectory() as folder:
        book = pathlib.Path(folder, "opening.epd")
        book.write_text(opening.strip() + "\n")
        command = [sys.executable, str(HERE / "ladder.py"), "play", "--mavo", args.mavo, "--setting", args.elo,
                   "--against", args.opponent, "--games", str(args.games), "--tc", args.tc,
                   "--concurrency", str(args.concurrency), "--book", str(book), "--out", folder]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        shutil.copyfile(pathlib.Path(folder, f"{args.elo}.pgn"), args.pgn)
    report(args.pgn)
    return 0


if __name__ == "__main__":
    sys.exit(main())
