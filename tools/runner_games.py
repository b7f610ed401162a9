#!/usr/bin/env python3
"""Mavo's games through the match runners that engine testers use, cutechess-cli and
fastchess, and a table of Mavo's faults read from the runners' PGNs.

Usage: tools/runner_games.py --plan ci|long --cutechess PATH --fastchess PATH
           [--concurrency N] [--sample GAMES] [--seed N] [--out DIR] [--threads N] [--python-chess DIR] [ENGINE]

ENGINE        the engine program, one word: the runners start it (default: build/mavo of
              this repository)

--plan ci     a few games at 2+0.05, 40/2 and 0.1 s a move (about a minute at 4 games at once)
--plan long   800 games, 400 through each runner, at 10+0.1 and 40/5, 212 of them Chess960
--plan soak   1020 games, 480 through cutechess-cli and 540 through fastchess, at 10+0.1, 3+0.03
              and 40/2, 276 of them Chess960, against eight of Debian's engines
--plan tiny   about 2100 games at 1+0.01, 40/2 and st=0.1, Mavo at its defaults, at Hash 1024 and
              at UCI_Elo 600, against Debian's engines and itself; meant with --pin (below)
--sample N    only about N games of the plan, spread over its cells (e.g. to try the long plan)
--concurrency games at once over all runs (default: half the cores, at most 4)
--out DIR     keep the PGNs and the runners' output there (default: a temporary directory,
              removed at the end unless something failed)
--pin CORES   play each run's games one at a time, the runner and both engines on one core of
              this comma-separated list (taskset), as many runs at once as cores listed
--stop-after S  start no run after S seconds; the runs not started are left out of the table
--threads N   Mavo's search threads: option Threads under UCI, "cores" under xboard (default 1)
--python-chess DIR  python-chess's source, which reads the PGNs (default:
              build-clients/python-chess-1.11.2; see tools/python_chess_path.py)

Each run plays one cell of the plan: runner, Mavo's protocol, pondering, variant, time control
and opponent. Opponents are Debian's engines: stockfish at UCI_Elo 1500, glaurung, toga2,
gnuchess, ethereal-chess (UCI), phalanx, fairymax, sjeng and hoichess (xboard). fastchess speaks only UCI and never ponders, so its cells are
UCI without pondering against UCI opponents; cutechess-cli plays every combination. Openings
come from ../shared/openings when it is there, else from a few built-in ones.

A game counts against Mavo when the runner ends it as Mavo's illegal move, time loss,
stalled connection (no response to ping), disconnection (crash) or an invalid result claim
(also "claims illegal" for a legal move). A run that ends before its games are played, or is
stopped at its time limit, counts under "other". Runner warnings that name Mavo are counted
under "warn" (shown, not a fault). Exit status 1 on any fault of Mavo's or any "other".
"""
import argparse
import collections
import math
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from engine_process import ROOT, engine_argument, engine_command
from python_chess_path import import_python_chess, python_chess_argument

BOOKS = os.path.join(ROOT, "..", "shared", "openings")
MAX_MOVES = 200  # full moves before a draw is adjudicated: bounds a run's time
# A time per move ("st=0.1", go movetime under UCI, st under xboard) may run over by this many
# milliseconds before the move loses on time.
MOVETIME_MARGIN_MS = 150

# name: protocol, command line, UCI or xboard options
OPPONENTS = {
    "sf1500": ("uci", ["/usr/games/stockfish"], [("UCI_LimitStrength", "true"), ("UCI_Elo", "1500")]),
    "glaurung": ("uci", ["/usr/games/glaurung"], [("Threads", "1")]),  # else it starts seven
    "toga2": ("uci", ["/usr/games/toga2"], []),
    "phalanx": ("xboard", ["/usr/games/phalanx", "-l-"], []),  # -l-: no learning file
    "fairymax": ("xboard", ["/usr/games/fairymax"], []),
    "gnuchess": ("uci", ["/usr/games/gnuchess", "--uci"], []),  # its xboard mode dies on a pipe
    "ethereal": ("uci", ["/usr/games/ethereal-chess"], []),
    "sjeng": ("xboard", ["/usr/games/sjeng"], []),
    "hoichess": ("xboard", ["/usr/games/hoichess"], []),
    "self": (None, None, []),  # Mavo at its defaults, in the cell's protocol, named mavo2
}
# Who plays Chess960: Phalanx, Fairy-Max, Toga II, GNU Chess, Sjeng and HoiChess do not.
CHESS960 = ("sf1500", "glaurung", "ethereal")

FALLBACK = {
    "standard": ["rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
                 "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
                 "rnbqkb1r/pppppppp/5n2/8/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 1 2",
                 "rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR b KQkq - 0 2"],
    "chess960": ["nrqbbnkr/pppppppp/8/8/8/8/PPPPPPPP/NRQBBNKR w HBhb - 0 1",
                 "qrbnkbrn/pppppppp/8/8/8/8/PPPPPPPP/QRBNKBRN w GBgb - 0 1",
                 "bqrkrnnb/pppppppp/8/8/8/8/PPPPPPPP/BQRKRNNB w ECec - 0 1"],
}

FAULTS = ("illegal", "time", "stall", "crash", "claim")
# The runners' words for a game's end (both write "White"/"Black" for the side).
ENDINGS = [
    (re.compile(r"(White|Black) loses on time"), "time", "loser"),
    (re.compile(r"(White|Black) makes an illegal move"), "illegal", "loser"),
    (re.compile(r"(White|Black)'s connection stalls"), "stall", "loser"),
    (re.compile(r"(White|Black) disconnects"), "crash", "loser"),
    (re.compile(r"(White|Black) wins by adjudication: Invalid result claim"), "claim", "winner"),
    (re.compile(r"(White|Black) wins by adjudication: (?:[Ww]hite|[Bb]lack) claims illegal"), "claim", "winner"),
    (re.compile(r"Draw by timeout"), "time", None),
    (re.compile(r"Draw by stalled connection"), "stall", None),
    (re.compile(r"Draw by disconnection"), "crash", None),
]


# Mavo's settings of a cell: name, UCI options (under xboard Hash is "memory").
SETTINGS = {
    "default": [],
    "hash1024": [("Hash", "1024")],
    "elo600": [("UCI_LimitStrength", "true"), ("UCI_Elo", "600")],
}
# Games decided or dead long before the move limit are adjudicated (plan tiny), so that the
# games are many: resigned at 10 pawns for three moves, drawn within 0.1 pawn for eight.
ADJUDICATION = ["-resign", "movecount=3", "score=1000", "-draw", "movenumber=40", "movecount=8", "score=10"]


class Cell:
    def __init__(self, runner, proto, ponder, variant, tc, opponent, games, settings="default", adjudicate=False):
        self.runner, self.proto, self.ponder, self.variant = runner, proto, ponder, variant
        self.tc, self.opponent, self.games = tc, opponent, games
        self.settings, self.adjudicate = settings, adjudicate
        self.label = (f"{runner}-{proto}-{'ponder' if ponder else 'noponder'}-{variant}-"
                      f"{tc.replace('/', 'm').replace('=', '')}-{opponent}"
                      + ("" if settings == "default" else f"-{settings}"))
        self.status, self.note = None, ""

    def group(self):
        g = (self.runner, self.proto, "on" if self.ponder else "off", self.variant)
        return g if not self.adjudicate else g + (self.tc, self.settings)


def ci_plan():
    """Through cutechess-cli every protocol, ponder and variant combination once and a time
    per move under each protocol, through fastchess both variants; two games each."""
    return [Cell("cutechess", "uci", False, "standard", "2+0.05", "sf1500", 2),
            Cell("cutechess", "uci", True, "standard", "40/2", "phalanx", 2),
            Cell("cutechess", "uci", False, "chess960", "40/2", "sf1500", 2),
            Cell("cutechess", "uci", True, "chess960", "2+0.05", "sf1500", 2),
            Cell("cutechess", "xboard", False, "standard", "2+0.05", "phalanx", 2),
            Cell("cutechess", "xboard", True, "standard", "40/2", "sf1500", 2),
            Cell("cutechess", "xboard", False, "chess960", "2+0.05", "sf1500", 2),
            Cell("cutechess", "xboard", True, "chess960", "40/2", "sf1500", 2),
            Cell("cutechess", "uci", False, "standard", "st=0.1", "sf1500", 2),
            Cell("cutechess", "xboard", False, "standard", "st=0.1", "phalanx", 2),
            Cell("fastchess", "uci", False, "standard", "2+0.05", "sf1500", 2),
            Cell("fastchess", "uci", False, "chess960", "40/2", "sf1500", 2)]


def long_plan():
    """cutechess-cli: protocol x ponder x time control, 50 games each (36 standard against
    three engines, 14 Chess960); fastchess: 200 games per time control (150 standard against
    three UCI engines, 50 Chess960)."""
    cells = []
    for tc in ("10+0.1", "40/5"):
        for proto in ("uci", "xboard"):
            for ponder in (False, True):
                for opponent in ("sf1500", "phalanx", "fairymax"):
                    cells.append(Cell("cutechess", proto, ponder, "standard", tc, opponent, 12))
                cells.append(Cell("cutechess", proto, ponder, "chess960", tc, "sf1500", 14))
        for opponent in ("sf1500", "glaurung", "toga2"):
            cells.append(Cell("fastchess", "uci", False, "standard", tc, opponent, 50))
        cells.append(Cell("fastchess", "uci", False, "chess960", tc, "sf1500", 26))
        cells.append(Cell("fastchess", "uci", False, "chess960", tc, "glaurung", 24))
    return cells


def soak_plan():
    """About a thousand games at 10+0.1, 3+0.03 and 40/2. cutechess-cli: per time control,
    protocol and pondering, 32 standard games against eight engines and 8 Chess960; fastchess:
    per time control 120 standard games against four UCI engines and 60 Chess960."""
    cells = []
    for tc in ("10+0.1", "3+0.03", "40/2"):
        for proto in ("uci", "xboard"):
            for ponder in (False, True):
                for opponent in ("sf1500", "glaurung", "toga2", "gnuchess", "phalanx", "fairymax", "sjeng", "hoichess"):
                    cells.append(Cell("cutechess", proto, ponder, "standard", tc, opponent, 4))
                for opponent in ("sf1500", "glaurung"):
                    cells.append(Cell("cutechess", proto, ponder, "chess960", tc, opponent, 4))
        # Not GNU Chess: fastchess waits for it without end after the last game.
        for opponent in ("sf1500", "glaurung", "toga2", "ethereal"):
            cells.append(Cell("fastchess", "uci", False, "standard", tc, opponent, 30))
        for opponent in CHESS960:
            cells.append(Cell("fastchess", "uci", False, "chess960", tc, opponent, 20))
    return cells


def tiny_plan():
    """About 2100 games at 1+0.01, 40/2 and st=0.1, Mavo at its defaults, at Hash 1024 and at
    UCI_Elo 600. cutechess-cli: per time control, protocol, pondering and setting, three of
    Debian's engines in turn and Mavo itself (16, 8 and 6 games each); fastchess: per time
    control and setting, four UCI engines and Mavo itself (24, 12 and 8 games each)."""
    cells = []
    debian = ("sf1500", "glaurung", "toga2", "gnuchess", "phalanx", "fairymax", "sjeng", "hoichess")
    turn = 0
    for tc, cute, fast in (("st=0.1", 6, 8), ("40/2", 8, 12), ("1+0.01", 16, 24)):
        for proto in ("uci", "xboard"):
            for ponder in (False, True):
                for settings in SETTINGS:
                    for opponent in [debian[(turn + k) % len(debian)] for k in range(3)] + ["self"]:
                        cells.append(Cell("cutechess", proto, ponder, "standard", tc, opponent, cute, settings, True))
                    turn += 3
        for settings in SETTINGS:
            for opponent in ("sf1500", "glaurung", "toga2", "ethereal", "self"):
                cells.append(Cell("fastchess", "uci", False, "standard", tc, opponent, fast, settings, True))
    return cells


def sample(cells, games):
    """About games games of the plan, two per cell: one cell of each group before a second of
    any."""
    by_group = collections.OrderedDict()
    for c in cells:
        by_group.setdefault(c.group(), []).append(c)
    picked, total = [], 0
    while total < games and any(by_group.values()):
        for index, group in enumerate(by_group.values()):
            if group and total < games:
                c = group.pop(index % len(group))  # groups start at different time controls and opponents
                c.games = 2
                picked.append(c)
                total += 2
    return picked


def opening_file(variant, out):
    path = os.path.join(BOOKS, f"{variant}.epd")
    if os.path.isfile(path):
        return path
    path = os.path.join(out, f"{variant}.epd")
    with open(path, "w") as f:
        f.write("\n".join(FALLBACK[variant]) + "\n")
    return path


def time_control(tc):
    """The runners' words for a cell's time: a clock ("tc=40/2") or a time per move with its
    margin ("st=0.1 timemargin=150")."""
    if tc.startswith("st="):
        return [tc, f"timemargin={MOVETIME_MARGIN_MS}"]
    return [f"tc={tc}"]


def seconds_per_game(tc):
    """An upper bound on a game's length at MAX_MOVES moves a side, with a margin."""
    if tc.startswith("st="):
        return 2 * MAX_MOVES * (float(tc[3:]) + MOVETIME_MARGIN_MS / 1000) + 20
    m = re.fullmatch(r"(?:(\d+)/)?([\d.]+)(?:\+([\d.]+))?", tc)
    moves, base, inc = int(m[1] or 0), float(m[2]), float(m[3] or 0)
    periods = math.ceil(MAX_MOVES / moves) if moves else 1
    return 2 * (base * periods + inc * MAX_MOVES) + 20


def mavo_threads(cell, args):
    """Mavo's Threads: a UCI option, and under xboard the "cores" command that cutechess-cli
    sends for its cores setting."""
    if args.threads == 1:
        return []
    return [f"option.Threads={args.threads}"] if cell.proto == "uci" else [f"option.cores={args.threads}"]


def mavo_options(cell):
    """Mavo's options of the cell's setting in the runner's words."""
    words = []
    for name, value in SETTINGS[cell.settings]:
        if cell.proto == "xboard" and name == "Hash":
            name = "memory"
        words.append(f"option.{name}={value}")
    return words


def command(cell, args, pgn, book, concurrency, seed):
    proto, opp_cmd, opp_options = OPPONENTS[cell.opponent]
    opp_name = cell.opponent
    if cell.opponent == "self":
        proto, opp_cmd, opp_name = cell.proto, [args.engine], "mavo2"
    adjudication = ADJUDICATION if cell.adjudicate else []
    variant = "fischerandom" if cell.variant == "chess960" else "standard"
    rounds = str(cell.games // 2)
    if cell.runner == "cutechess":
        mavo = ([f"cmd={args.engine}", "name=mavo", f"proto={cell.proto}"] + (["ponder"] if cell.ponder else [])
                + mavo_threads(cell, args) + mavo_options(cell))
        opp = ([f"cmd={opp_cmd[0]}", f"name={opp_name}", f"proto={proto}"] + [f"arg={a}" for a in opp_cmd[1:]]
               + (["ponder"] if cell.ponder and cell.opponent == "self" else []))
        return ([args.cutechess, "-engine"] + mavo + ["-engine"] + opp
                + [f"option.{k}={v}" for k, v in opp_options]
                + ["-each"] + time_control(cell.tc)
                + ["-variant", variant, "-rounds", rounds, "-games", "2", "-repeat", "-concurrency", str(concurrency),
                   "-openings", f"file={book}", "format=epd", "order=random", "-srand", str(seed), "-maxmoves", str(MAX_MOVES), "-recover", "-event", cell.label,
                   "-pgnout", pgn] + adjudication)
    if proto != "uci" or cell.proto != "uci" or cell.ponder:
        raise ValueError(f"fastchess plays only UCI without pondering: {cell.label}")
    return ([args.fastchess, "-engine", f"cmd={args.engine}", "name=mavo"] + mavo_threads(cell, args) + mavo_options(cell)
            + ["-engine", f"cmd={opp_cmd[0]}", f"name={opp_name}"]
            + ([f"args={' '.join(opp_cmd[1:])}"] if opp_cmd[1:] else [])
            + [f"option.{k}={v}" for k, v in opp_options]
            + ["-each"] + time_control(cell.tc)
            + ["-variant", variant, "-rounds", rounds, "-games", "2", "-concurrency", str(concurrency),
               "-openings", f"file={book}", "format=epd", "order=random", "-srand", str(seed), "-maxmoves", str(MAX_MOVES), "-recover", "-event", cell.label,
               "-pgnout", f"file={pgn}", "notation=san"] + adjudication)


def run_cell(cell, args, concurrency, seed, core=None):
    """Plays the cell's games; the runner is stopped (with its engines) at the time limit."""
    base = os.path.join(args.out, cell.label)
    cell.pgn, cell.log = base + ".pgn", base + ".out"
    if os.path.exists(cell.pgn):  # both runners append
        os.remove(cell.pgn)
    book = opening_file(cell.variant, args.out)
    cmd = command(cell, args, cell.pgn, book, concurrency, seed)
    if core is not None:
        cmd = ["taskset", "-c", str(core)] + cmd
    cell.limit = math.ceil(cell.games / concurrency) * seconds_per_game(cell.tc) * 1.5 + 30
    with open(cell.log, "w") as log:
        log.write(" ".join(cmd) + "\n")
        log.flush()
        proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                cwd=args.out, start_new_session=True)
        try:
            cell.status = proc.wait(timeout=cell.limit)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            cell.status, cell.note = "timeout", f"runner stopped after {cell.limit:.0f} s"


def run_all(cells, args):
    """Runs the cells, keeping at most args.concurrency games going at once (with --pin, one
    run per listed core, its games one at a time). Returns the cells started."""
    lock = threading.Condition()
    free = [args.concurrency]
    cores = list(args.pin or [])
    threads, started = [], []
    start = time.monotonic()

    def one(cell, slots, seed, core):
        try:
            run_cell(cell, args, slots, seed, core)
        except (OSError, ValueError) as e:
            cell.status, cell.note = "error", str(e)
        with lock:
            free[0] += slots
            if core is not None:
                cores.append(core)
            lock.notify_all()
        print(f"  done {cell.label}: {cell.games} games, runner status {cell.status}", flush=True)

    rng = random.Random(args.seed)
    for cell in cells:
        with lock:
            lock.wait_for(lambda: free[0] > 0 and (not args.pin or cores))
            slots = 1 if args.pin else min(free[0], cell.games)
            core = cores.pop(0) if args.pin else None
            free[0] -= slots
        if args.stop_after is not None and time.monotonic() - start > args.stop_after:
            print(f"  stop: {len(cells) - len(started)} runs not started", flush=True)
            break
        t = threading.Thread(target=one, args=(cell, slots, rng.randrange(1 << 30), core))
        t.start()
        threads.append(t)
        started.append(cell)
    for t in threads:
        t.join()
    return started


def read_games(path):
    """(tags, last comment, errors, side to move at the end) of each game of a PGN file. The
    runners write the game's end into the comment of its last move ("+0.31/9 0.05s, White
    loses on time")."""
    games = []
    if not os.path.exists(path):
        return games
    with open(path, errors="replace") as f:
        while (game := chess.pgn.read_game(f)) is not None:
            end = game.end()
            games.append((dict(game.headers), end.comment, game.errors, "White" if end.board().turn else "Black"))
    return games


def ending(comment):
    """(fault kind or None, side at fault or None, reason text) of a game's last comment."""
    reason = comment.split(", ")[-1]
    for pattern, kind, role in ENDINGS:
        m = pattern.search(comment)
        if m:
            if role is None:
                return kind, None, reason
            side = m[1] if role == "loser" else ("Black" if m[1] == "White" else "White")
            return kind, side, reason
    return None, None, reason


def blamed_on_mavo(cell):
    """A drawn game ended by a fault names no side: it counts against Mavo unless the runner's
    warnings name only the opponent ("Engine NAME(n): no response to ping", "Engine NAME
    stalls", ...)."""
    named = set()
    with open(cell.log, errors="replace") as f:
        for line in f:
            m = re.search(r"(?i)engine (\w+)\S*:? .*(no response|stall|disconnect|loses on time|crash|terminat)", line)
            if m and not line.startswith("Finished game"):
                named.add(m[1])
    return "mavo" in named or cell.opponent not in named


def tally(cells):
    """Per group: counts; and the list of Mavo's faulty games."""
    rows = collections.OrderedDict()
    bad = []
    for cell in cells:
        row = rows.setdefault(cell.group(), collections.Counter())
        games = read_games(cell.pgn)
        for number, (tags, comment, errors, to_move) in enumerate(games, 1):
            tags["number"] = str(number)
            if errors:  # a game that cannot be read is not a game passed
                row["other"] += 1
                bad.append((cell, tags, f"unreadable PGN: {errors[0]}"))
            mavo = "White" if tags.get("White") == "mavo" else "Black"
            # Against itself either side's fault is Mavo's.
            mavo_sides = ("White", "Black") if cell.opponent == "self" else (mavo,)
            result = tags.get("Result", "*")
            row["games"] += 1
            if result == "1/2-1/2":
                row["D"] += 1
            elif result in ("1-0", "0-1"):
                row["W" if (result == "1-0") == (mavo == "White") else "L"] += 1
            else:
                row["other"] += 1
                bad.append((cell, tags, f"no result ({result})"))
            kind, side, reason = ending(comment)
            # A draw by timeout: the side to move ran out, its opponent could not mate.
            if kind == "time" and side is None:
                side = to_move
            if kind and (side in mavo_sides or (side is None and blamed_on_mavo(cell))):
                row[kind] += 1
                bad.append((cell, tags, reason))
            elif kind:
                row["opponent"] += 1
        missing = cell.games - len(games)
        if missing > 0 or cell.status not in (0, None):
            row["other"] += max(missing, 1)
            bad.append((cell, {}, f"{len(games)} of {cell.games} games; runner status {cell.status} {cell.note}"))
        with open(cell.log, errors="replace") as f:
            row["warn"] += sum(1 for line in f if re.search(r"(?i)warning", line) and re.search(r"\bmavo2?\b", line))
    return rows, bad


def print_table(rows):
    keys = ["runner", "protocol", "ponder", "variant", "clock", "settings"]
    widths = [9, 8, 6, 8, 6, 8]
    n = len(next(iter(rows))) if rows else 4
    keys, widths = keys[:n], widths[:n]
    counts = ["games", "W", "D", "L"] + list(FAULTS) + ["other", "warn", "opponent"]
    head, widths = keys + counts, widths + [5, 4, 4, 4] + [7, 4, 5, 5, 5, 5, 4, 8]
    print(" ".join(h.rjust(w) if i >= n else h.ljust(w) for i, (h, w) in enumerate(zip(head, widths))))
    total = collections.Counter()
    for group, row in rows.items():
        total.update(row)
        cells = list(group) + [row[k] for k in counts]
        print(" ".join(str(c).rjust(w) if i >= n else str(c).ljust(w) for i, (c, w) in enumerate(zip(cells, widths))))
    cells = ["total"] + [""] * (n - 1) + [total[k] for k in counts]
    print(" ".join(str(c).rjust(w) if i >= n else str(c).ljust(w) for i, (c, w) in enumerate(zip(cells, widths))))
    return total


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--plan", choices=("ci", "long", "soak", "tiny"), required=True)
    p.add_argument("--cutechess", required=True, help="cutechess-cli program")
    p.add_argument("--fastchess", required=True, help="fastchess program")
    p.add_argument("--concurrency", type=int, default=max(1, min(4, (os.cpu_count() or 2) // 2)))
    p.add_argument("--sample", type=int, help="play only about this many games of the plan")
    p.add_argument("--seed", type=int, default=random.randrange(1 << 30))
    p.add_argument("--out", help="directory for the PGNs and the runners' output")
    p.add_argument("--threads", type=int, default=1, help="Mavo's search threads (default 1)")
    p.add_argument("--pin", type=lambda s: [int(c) for c in s.split(",")],
                   help="cores (comma-separated): each run's games one at a time on one core")
    p.add_argument("--stop-after", type=float, help="start no run after this many seconds")
    python_chess_argument(p)
    engine_argument(p)
    args = p.parse_args()
    global chess
    chess = import_python_chess(args.python_chess)
    import chess.pgn
    engine = engine_command(args.engine)
    if len(engine) != 1:
        p.error(f"the runners take the engine as one program, not {' '.join(engine)!r}")
    args.engine = engine[0]
    # The runners start in the output directory.
    args.engine, args.cutechess, args.fastchess = map(os.path.abspath, (args.engine, args.cutechess, args.fastchess))
    for program in [args.engine, args.cutechess, args.fastchess]:
        if not (os.path.isfile(program) and os.access(program, os.X_OK)):
            p.error(f"not an executable program: {program}")
    cells = {"ci": ci_plan, "long": long_plan, "soak": soak_plan, "tiny": tiny_plan}[args.plan]()
    if args.sample:
        cells = sample(cells, args.sample)
    for cell in cells:
        needed = (OPPONENTS[cell.opponent][1] or [args.engine])[0]
        if not shutil.which(needed):
            p.error(f"{needed} is missing (apt-get install {os.path.basename(needed)})")
    keep = bool(args.out)
    args.out = os.path.abspath(args.out) if args.out else tempfile.mkdtemp(prefix="runner-games-")
    os.makedirs(args.out, exist_ok=True)
    if args.pin:
        args.concurrency = len(args.pin)
    games = sum(c.games for c in cells)
    print(f"runner games: plan {args.plan}, {len(cells)} runs, {games} games, {args.concurrency} at once, "
          f"seed {args.seed}, output in {args.out}", flush=True)
    start = time.monotonic()
    cells = run_all(cells, args)
    rows, bad = tally(cells)
    print(f"\nMavo's results and faults ({time.monotonic() - start:.0f} s):")
    total = print_table(rows)
    failed = sum(total[k] for k in FAULTS) + total["other"]
    for cell, tags, reason in bad:
        where = f"game {tags['number']}, {tags.get('White', '?')} - {tags.get('Black', '?')}" if tags else "run"
        print(f"FAULT {cell.label}: {where}: {reason} (see {os.path.basename(cell.pgn)}, {os.path.basename(cell.log)})")
    if failed:
        print(f"runner games: {failed} faults; the games and the runners' output are in {args.out}")
        return 1
    if not keep:
        shutil.rmtree(args.out, ignore_errors=True)
    print("runner games: no fault of Mavo's")
    return 0


if __name__ == "__main__":
    sys.exit(main())
