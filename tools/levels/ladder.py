#!/usr/bin/python3
"""The rating ladder: Mavo at a strength setting plays a gauntlet against opponents of several
kinds (tools/levels/anchors.py), and the games are rated with those opponents held fixed.

    tools/levels/ladder.py play --mavo build/mavo --setting 1000 [--against sf1500 hoichess ...]
                                [--games 40] [--tc 10+0.1] [--concurrency N] [--out tools/levels/data]
    tools/levels/ladder.py rate [DIR or PGN ...] [--labels [web/src/levels.js]]
    tools/levels/ladder.py readme [--check]

play: SETTING is a UCI_Elo value or "full" (full strength); every opponent is met GAMES times,
each opening of ../shared/openings/standard.epd (random order) with both colours, through
cutechess-cli (CUTECHESS, default cutechess-cli on the PATH), one game per core, no
pondering, one thread each; a game is adjudicated only when both engines see 10 pawns or more
for four moves. Without --against the four anchors nearest to the setting are met. An
opponent mavoNNNN is Mavo itself at that setting (the same binary). The event tag names the
commit of the checkout the binary sits in, the file is OUT/SETTING.pgn (games are appended).

rate: the fit of tools/levels/rate.py over the games, per setting and per opponent; with
--labels it also writes the file the page takes its labels from, and the README's table from
it. readme writes (or with --check compares) the README's table from that file alone.
"""
import argparse
import json
import os
import pathlib
import shlex
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
BOOK = ROOT.parent.parent / "shared" / "openings" / "standard.epd"
sys.path.insert(0, str(HERE))

from anchors import ANCHORS  # noqa: E402

# One game per core: with pondering off only one engine of a game thinks at a time.
MAX_CONCURRENCY = os.cpu_count() or 1
# The file the page and the README take the measured ratings from, and the README's table.
LABELS = ROOT / "web" / "src" / "levels.js"
LABELS_HEAD = "// The ratings of Mavo's levels measured on the ladder: tools/levels/ladder.py rate --labels writes it."
README = ROOT / "README.md"
README_START = "<!-- the levels' table: tools/levels/ladder.py writes it from web/src/levels.js -->"
README_END = "<!-- end of the levels' table -->"


def mavo_engine(binary, setting):
    """cutechess-cli's words for Mavo at a setting ("full" or a UCI_Elo value)."""
    words = ["cmd=" + binary, "proto=uci", "option.Hash=32", "option.Threads=1"]
    if setting == "full":
        return ["name=mavo-full", *words]
    return [f"name=mavo{setting}", *words, "option.UCI_LimitStrength=true", f"option.UCI_Elo={setting}"]


def opponent_engine(binary, name):
    if name in ANCHORS:
        return [f"name={name}", *shlex.split(ANCHORS[name][1])]
    if name.startswith("mavo"):
        return mavo_engine(binary, name[4:].lstrip("-") or "full")
    raise SystemExit(f"unknown opponent {name} (the ladder: {', '.join(ANCHORS)}, or mavoNNNN)")


def nearest_anchors(setting, count=4):
    target = 1800 if setting == "full" else int(setting)
    return sorted(ANCHORS, key=lambda name: abs(ANCHORS[name][0] - target))[:count]


def commit_of(binary):
    """The commit of the checkout the binary was built in, marked when it had changes."""
    folder = pathlib.Path(binary).resolve().parent
    try:
        head = subprocess.run(["git", "-C", str(folder), "rev-parse", "--short", "HEAD"], capture_output=True,
                              text=True, check=True).stdout.strip()
        dirty = subprocess.run(["git", "-C", str(folder), "status", "--porcelain", "--untracked-files=no"],
                               capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"
    return head + ("-modified" if dirty else "")


def play_command(args):
    binary = str(pathlib.Path(args.mavo).resolve())
    opponents = args.against or nearest_anchors(args.setting)
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    rounds = max(1, args.games // 2)
    command = [os.environ.get("CUTECHESS", "cutechess-cli"), "-tournament", "gauntlet",
               "-event", f"Mavo ladder {commit_of(binary)}",
               "-engine", *mavo_engine(binary, args.setting)]
    for name in opponents:
        command += ["-engine", *opponent_engine(binary, name)]
    command += ["-each", f"tc={args.tc}", "-games", "2", "-repeat", "-rounds", str(rounds),
                "-concurrency", str(args.concurrency),
                "-openings", f"file={args.book}", "format=epd", "order=random",
                "-srand", str(int.from_bytes(os.urandom(4), "little")),
                "-resign", "movecount=4", "score=1000", "twosided=true",
                "-recover", "-pgnout", str(out / f"{args.setting}.pgn")]
    print(" ".join(shlex.quote(c) for c in command), flush=True)
    return subprocess.run(command).returncode


def write_labels(path, labels):
    text = json.dumps(labels, indent=2)
    pathlib.Path(path).write_text(f"{LABELS_HEAD}\nexport default {text};\n")


def read_labels(path=LABELS):
    text = pathlib.Path(path).read_text()
    return json.loads(text[text.index("{"):text.rindex("}") + 1])


def readme_block(labels):
    """The README's table of the levels, from the labels file."""
    lines = [README_START,
             f"Measured on {labels['date']} at commit {labels['commit']}, {labels['games']} games at "
             f"{labels['ladder']}:", "",
             "| setting | games | per opponent (won-drawn-lost, performance) | measured [95%] | commit |",
             "|---|---|---|---|---|"]
    rows = [(f"`UCI_Elo` {level['elo']}", level) for level in labels["levels"]]
    rows += [("full strength", labels["full"])] if "full" in labels else []
    for name, row in rows:
        lines.append(f"| {name} | {row['games']} | {row.get('opponents', '')} | "
                     f"**{row['measured']}** [{row['low']}, {row['high']}] | {row.get('commit', '')} |")
    return "\n".join(lines + [README_END])


def update_readme(labels, check=False):
    """Writes the levels' table into the README between its markers; with check, only says
    whether the README's table is the labels file's."""
    text = README.read_text()
    start, end = text.index(README_START), text.index(README_END) + len(README_END)
    new = text[:start] + readme_block(labels) + text[end:]
    if check:
        if new != text:
            print(f"README's levels table differs from {LABELS.relative_to(ROOT)}: run tools/levels/ladder.py readme")
            return 1
        print("README's levels table is the labels file's")
        return 0
    README.write_text(new)
    return 0


def rate_command(args):
    import rate
    rate.import_python_chess(args.python_chess)
    games = rate.read_games(args.paths)
    table = rate.ladder_table(games)
    print(rate.render(table))
    rate.print_faults(games)
    if args.labels:
        labels = rate.labels(table, games)
        write_labels(args.labels, labels)
        update_readme(labels)
        print(f"labels written to {args.labels} and the README")
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="command", required=True)
    play = sub.add_parser("play")
    play.add_argument("--mavo", default=str(ROOT / "build" / "mavo"))
    play.add_argument("--setting", required=True, help='a UCI_Elo value or "full"')
    play.add_argument("--against", nargs="+", help="opponents (default: the four anchors nearest the setting)")
    play.add_argument("--games", type=int, default=40, help="games against each opponent (default 40)")
    play.add_argument("--tc", default="10+0.1")
    play.add_argument("--concurrency", type=int, default=MAX_CONCURRENCY, help="games at once (default and most: one per core)")
    play.add_argument("--book", default=str(BOOK))
    play.add_argument("--out", default=str(HERE / "data"))
    rate_parser = sub.add_parser("rate")
    rate_parser.add_argument("paths", nargs="*", default=[str(HERE / "data")])
    rate_parser.add_argument("--labels", nargs="?", const=str(LABELS),
                             help="write the labels file (default web/src/levels.js) and the README's table")
    rate_parser.add_argument("--python-chess", help="the unpacked python-chess (the folder holding chess/)")
    readme = sub.add_parser("readme", help="the README's table of the levels from the labels file")
    readme.add_argument("--check", action="store_true", help="only check that the README has it")
    args = ap.parse_args()
    if args.command == "readme":
        return update_readme(read_labels(), args.check)
    if args.command == "play":
        if not 1 <= args.concurrency <= MAX_CONCURRENCY:
            raise SystemExit(f"at most {MAX_CONCURRENCY} games at once")
        if args.setting != "full" and not args.setting.isdigit():
            raise SystemExit('the setting is a UCI_Elo value or "full"')
        return play_command(args)
    return rate_command(args)


if __name__ == "__main__":
    sys.exit(main())
