#!/usr/bin/python3
"""Rates Mavo's strength settings from ladder games, with the ladder's anchors fixed
(tools/levels/anchors.py).

Reads every PGN file given (or found in the given folders; .pgn or .pgn.gz) with python-chess,
fits one rating per player that is not an anchor by maximum likelihood under the logistic Elo
model (a draw is half a point; Mavo's settings chain through their games with each other),
and prints per setting the games, the result against each opponent with the performance it
alone gives, and the fitted rating with its 95% interval (1.96 standard errors from the
curvature of the likelihood). It also lists every game that ended by a fault (time loss,
illegal move, crash, stall) and, with --plot, draws the setting against the measured rating.

    tools/levels/rate.py tools/levels/data [--plot tools/levels/levels.png]
                         [--python-chess DIR]

python-chess is pure Python and not in Debian 12: --python-chess names the unpacked source
(the folder holding chess/); without it the first python-chess-*/ folder of build-clients/ is
used, else the one on the path. numpy and scipy are Debian's (python3-numpy, python3-scipy).
"""
import argparse
import collections
import glob
import gzip
import io
import math
import os
import pathlib
import re
import sys

import numpy as np
from scipy.optimize import minimize
from scipy.special import expit

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from anchors import RATINGS  # noqa: E402

ROOT = HERE.parent.parent
LEVEL = re.compile(r"^mavo(\d+|-full)$")
FAULTS = ("time", "illegal", "disconnect", "stall", "crash", "abandon", "connection")
K = math.log(10) / 400


def import_python_chess(folder=None):
    candidates = [folder] if folder else sorted(glob.glob(os.path.join(ROOT, "build-clients", "python-chess-*")))
    for c in candidates:
        if os.path.isdir(os.path.join(c, "chess")):
            sys.path.insert(0, os.path.abspath(c))
            break
    import chess.pgn
    return chess.pgn


def pgn_files(paths):
    files = []
    for p in map(pathlib.Path, paths):
        files += sorted([*p.rglob("*.pgn"), *p.rglob("*.pgn.gz")]) if p.is_dir() else [p]
    return files


def open_pgn(path):
    data = path.read_bytes()
    return io.StringIO((gzip.decompress(data) if path.suffix == ".gz" else data).decode(errors="replace"))


def read_games(paths, moves=False):
    """Every finished game: its tags, the comment on its last move (cutechess's reason for the
    end), the file's name and, with moves, its moves in UCI."""
    pgn = import_python_chess()
    games = []
    for f in pgn_files(paths):
        handle = open_pgn(f)
        while (game := pgn.read_game(handle)) is not None:
            tags = dict(game.headers)
            if tags.get("Result") not in ("1-0", "0-1", "1/2-1/2"):
                continue
            end = game.end()
            tags["End"] = end.comment.split(",")[-1].strip() if end is not game else ""
            tags["File"] = f.name
            if moves:
                tags["Moves"] = " ".join(m.uci() for m in game.mainline_moves())
            games.append(tags)
    return games


def commit_of(game):
    """The commit of the binary that played the game, from ladder.py's event tag."""
    return game.get("Event", "").removeprefix("Mavo ladder ").strip() or "unknown"


def white_score(game):
    return {"1-0": 1.0, "0-1": 0.0}.get(game["Result"], 0.5)


def fit(games, prior=0):
    """Ratings of the players that are not anchors, by maximum likelihood; returns the
    ratings of all players and the standard errors of the fitted ones. prior adds that many
    virtual draws to each pairing, which keeps a score of 0 or 100% finite."""
    players = sorted({g[side] for g in games for side in ("White", "Black")})
    free = [p for p in players if p not in RATINGS]
    index = {p: i for i, p in enumerate(free)}
    rows = [(g["White"], g["Black"], white_score(g)) for g in games]
    rows += [(a, b, 0.5) for a, b in sorted({tuple(sorted((g["White"], g["Black"]))) for g in games})] * prior
    # Each game as a row: +1 for the fitted White, -1 for the fitted Black, and the part of
    # the rating difference the anchors give.
    design = np.zeros((len(rows), len(free)))
    offset = np.zeros(len(rows))
    score = np.array([s for _, _, s in rows])
    for r, (a, b, _) in enumerate(rows):
        for player, sign in ((a, 1), (b, -1)):
            if player in index:
                design[r, index[player]] += sign
            else:
                offset[r] += sign * RATINGS[player]

    def expected(x):
        return expit(K * (design @ x + offset))

    def loss(x):  # the negative log-likelihood and its gradient
        e = np.clip(expected(x), 1e-15, 1 - 1e-15)
        return -np.sum(score * np.log(e) + (1 - score) * np.log(1 - e)), -K * design.T @ (score - e)

    def hessian(x):
        e = expected(x)
        return K * K * (design.T * (e * (1 - e))) @ design

    start = np.full(len(free), 1500.0)
    result = minimize(loss, start, jac=True, hess=hessian, method="trust-exact")
    covariance = np.linalg.pinv(hessian(result.x))
    rating = dict(RATINGS)
    rating.update({p: float(result.x[i]) for p, i in index.items()})
    error = {p: math.sqrt(covariance[i, i]) if covariance[i, i] > 0 else math.inf for p, i in index.items()}
    return rating, error


def performance(points, games, opponent_rating):
    """The rating that scoring points of games against one opponent gives; at 0 or 100% the
    bound beyond which such a score has a chance of 5% or less."""
    if points <= 0:
        return f"below {opponent_rating - 400 * math.log10(1 / (1 - 0.05 ** (1 / games)) - 1):.0f}"
    if points >= games:
        return f"above {opponent_rating + 400 * math.log10(1 / (1 - 0.05 ** (1 / games)) - 1):.0f}"
    return f"{opponent_rating + 400 * math.log10(points / (games - points)):.0f}"


def setting_of(name):
    m = LEVEL.match(name)
    return m.group(1).lstrip("-") if m else None


def sort_key(setting):
    return (1, 0) if setting == "full" else (0, int(setting))


def ladder_table(games, prior=0):
    """Per setting of Mavo: its games, won/drawn/lost and the performance against each
    opponent, the fitted rating with its 95% interval. A game an anchor lost by a fault of
    its own (a crash, a disconnection) says nothing of Mavo's play and is left out."""
    anchor_faults = {id(g) for who, g in faults(games) if who in RATINGS}
    games = [g for g in games if id(g) not in anchor_faults]
    rating, error = fit(games, prior)
    table = []
    for name in sorted((p for p in rating if setting_of(p)), key=lambda p: sort_key(setting_of(p))):
        met = collections.defaultdict(lambda: [0, 0, 0])
        commits = set()
        for g in games:
            if name not in (g["White"], g["Black"]):
                continue
            commits.add(commit_of(g))
            mine = white_score(g) if g["White"] == name else 1 - white_score(g)
            other = g["Black"] if g["White"] == name else g["White"]
            met[other][{1.0: 0, 0.5: 1, 0.0: 2}[mine]] += 1
        opponents = []
        for other, (w, d, l) in sorted(met.items(), key=lambda item: -rating[item[0]]):
            opponents.append({"name": other, "rating": round(rating[other]), "wins": w, "draws": d, "losses": l,
                              "performance": performance(w + d / 2, w + d + l, rating[other])})
        n = sum(w + d + l for w, d, l in met.values())
        table.append({"setting": setting_of(name), "player": name, "games": n,
                      "points": sum(w + d / 2 for w, d, _ in met.values()),
                      "rating": rating[name], "low": rating[name] - 1.96 * error[name],
                      "high": rating[name] + 1.96 * error[name], "opponents": opponents,
                      "commit": ", ".join(sorted(commits))})
    return table


def opponents_text(row):
    return "; ".join(f"{o['name']} {o['wins']}-{o['draws']}-{o['losses']} ({o['performance']})"
                     for o in row["opponents"])


def render(table):
    lines = []
    for row in table:
        setting = "full strength" if row["setting"] == "full" else f"UCI_Elo {row['setting']}"
        fitted = f"{row['rating']:.0f} [{row['low']:.0f}, {row['high']:.0f}]"
        lines.append(f"{setting:>14} {row['games']:4d} games  {fitted:>18}  {opponents_text(row)}")
    return "\n".join(lines)


def labels(table, games):
    """What the page and the README show: each setting's measured rating with its interval,
    and the ladder's date (the last game's) and commit (the binary's, from the event tag)."""
    dates = sorted(g.get("Date", "?").replace(".", "-") for g in games)
    out = {"ladder": "10 s + 0.1 s", "date": dates[-1] if dates else "?",
           "commit": ", ".join(sorted({commit_of(g) for g in games})), "games": len(games), "levels": []}
    for row in table:
        opponents = opponents_text(row)
        entry = {"measured": round(row["rating"]), "low": round(row["low"]), "high": round(row["high"]),
                 "games": row["games"], "commit": row["commit"], "opponents": opponents}
        if row["setting"] == "full":
            out["full"] = entry
        else:
            out["levels"].append({"elo": int(row["setting"]), **entry})
    return out


def faults(games):
    """The games that ended by a fault, each with the player at fault ("White ..." or
    "Black ..." in cutechess's words, "?" when it does not say)."""
    out = []
    for g in games:
        end = g["End"].lower()
        if g.get("Termination", "") in ("time forfeit", "illegal move", "stalled connection", "abandoned") \
                or any(w in end for w in FAULTS):
            who = g["White"] if end.startswith("white") else g["Black"] if end.startswith("black") else "?"
            out.append((who, g))
    return out


def print_faults(games):
    bad = faults(games)
    mavo = [who for who, _ in bad if who not in RATINGS]
    print(f"{len(games)} games, {len(bad)} ended by a fault, {len(mavo)} of them Mavo's or unknown "
          f"(an anchor's fault leaves its game out of the fit)", flush=True)
    for who, g in bad:
        print(f'  at fault {who}: {g["File"]}: {g["White"]} - {g["Black"]} {g["Result"]} {{{g["End"]}}}')


def plot(table, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    rows = [r for r in table if r["setting"] != "full"]
    xs = [int(r["setting"]) for r in rows]
    fig, ax = plt.subplots(figsize=(6, 5))
    low, high = min(xs) - 200, max(xs) + 200
    ax.plot([low, high], [low, high], color="grey", linestyle="--", label="y = x")
    ax.fill_between([low, high], [low - 50, high - 50], [low + 50, high + 50], color="grey", alpha=0.12,
                    label="within 50")
    ax.errorbar(xs, [r["rating"] for r in rows],
                yerr=[[r["rating"] - r["low"] for r in rows], [r["high"] - r["rating"] for r in rows]],
                fmt="o", capsize=4, color="tab:blue", label="measured, 95% interval")
    for r in table:
        if r["setting"] == "full":
            ax.axhline(r["rating"], color="tab:red", linewidth=1, label=f"full strength {r['rating']:.0f}")
    ax.set_xlabel("UCI_Elo setting")
    ax.set_ylabel("measured rating (ladder at 10 s + 0.1 s)")
    ax.set_title("Mavo's strength levels")
    ax.set_xlim(low, high)
    ax.set_ylim(low, high)
    ax.legend(loc="upper left")
    ax.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(path, dpi=100)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("paths", nargs="+")
    ap.add_argument("--plot", help="PNG file for the plot (Debian's python3-matplotlib)")
    ap.add_argument("--prior", type=int, default=0, help="virtual draws per pairing (default 0)")
    ap.add_argument("--python-chess", help="the unpacked python-chess (the folder holding chess/)")
    args = ap.parse_args()
    import_python_chess(args.python_chess)
    games = read_games(args.paths)
    table = ladder_table(games, args.prior)
    print(render(table))
    print_faults(games)
    if args.plot:
        plot(table, args.plot)
    return 0


if __name__ == "__main__":
    sys.exit(main())
