#!/usr/bin/env python3
"""Rates Mavo's strength settings from calibration games, with the ladder's anchors fixed.

Reads every PGN file given (or found in the given folders; .pgn or .pgn.gz), fits one rating per player that
is not an anchor by maximum likelihood under the logistic Elo model (a draw is half a point;
Mavo's levels chain through their games with each other), and prints per setting the
games, the score against the anchors and levels it met, the rating and its 95% error bar
(1.96 standard errors from the curvature of the likelihood). It also lists every game that
ended by a fault (time loss, illegal move, crash, stall) and, with --plot, draws the
setting against the measured rating with the line y = x.

    tools/levels/rate.py tools/levels/data [--plot tools/levels/levels.png] [--markdown]
"""
import argparse
import gzip
import math
import pathlib
import re
import sys

# The ladder at 10 s + 0.1 s, all measured the same day.
ANCHORS = {"sf2000": 2000, "toga2": 2196, "glaurung": 2180, "phalanx": 2054, "gnuchess": 2018,
           "sjeng": 1740, "fairymax": 1550, "hoichess": 1472, "sf1500": 1278}
LEVEL = re.compile(r"^mavo(\d+)$")
FAULTS = ("time", "illegal", "disconnect", "stall", "crash", "abandon", "connection")


def read_games(paths):
    files = []
    for p in map(pathlib.Path, paths):
        files += sorted([*p.rglob("*.pgn"), *p.rglob("*.pgn.gz")]) if p.is_dir() else [p]
    games = []
    for f in files:
        text = gzip.decompress(f.read_bytes()) if f.suffix == ".gz" else f.read_bytes()
        for chunk in text.decode(errors="replace").split("[Event ")[1:]:
            tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]', "[Event " + chunk, re.M))
            if tags.get("Result") not in ("1-0", "0-1", "1/2-1/2"):
                continue
            last = re.findall(r"\{([^{}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*$", chunk)
            tags["End"] = last[0].split(",")[-1].strip() if last else ""
            tags["File"] = f.name
            games.append(tags)
    return games


def fit(games, prior=0):
    """Ratings of the non-anchors by Newton's method; returns ratings and standard errors.
    prior adds that many virtual draws to each pairing, which keeps a score of 0 or 100%
    finite."""
    players = sorted({g[k] for g in games for k in ("White", "Black")})
    free = [p for p in players if p not in ANCHORS]
    index = {p: i for i, p in enumerate(free)}
    rating = {p: ANCHORS.get(p, 1500.0) for p in players}
    k = math.log(10) / 400
    pairs = [(g["White"], g["Black"], {"1-0": 1.0, "0-1": 0.0}.get(g["Result"], 0.5)) for g in games]
    pairs += [(a, b, 0.5) for a, b in sorted({tuple(sorted((g["White"], g["Black"]))) for g in games})] * prior
    for _ in range(100):
        grad = [0.0] * len(free)
        hess = [[0.0] * len(free) for _ in free]
        for a, b, s in pairs:
            e = 1 / (1 + math.exp(-k * (rating[a] - rating[b])))
            w = k * k * e * (1 - e)
            for p, sign in ((a, 1), (b, -1)):
                if p in index:
                    grad[index[p]] += sign * k * (s - e)
            for p, q, sign in ((a, a, 1), (b, b, 1), (a, b, -1), (b, a, -1)):
                if p in index and q in index:
                    hess[index[p]][index[q]] += sign * w
        step = solve(hess, grad)
        for p, i in index.items():
            rating[p] += max(-200, min(200, step[i]))
        if max(map(abs, step), default=0) < 0.01:
            break
    inverse = invert(hess)
    error = {p: math.sqrt(inverse[i][i]) if inverse[i][i] > 0 else float("inf") for p, i in index.items()}
    return rating, error


def solve(a, b):
    inverse = invert(a)
    return [sum(inverse[i][j] * b[j] for j in range(len(b))) for i in range(len(b))]


def invert(a):
    n = len(a)
    m = [row[:] + [float(i == j) for j in range(n)] for i, row in enumerate(a)]
    for c in range(n):
        pivot = max(range(c, n), key=lambda r: abs(m[r][c]))
        m[c], m[pivot] = m[pivot], m[c]
        if abs(m[c][c]) < 1e-12:
            return [[0.0] * n for _ in range(n)]
        f = m[c][c]
        m[c] = [x / f for x in m[c]]
        for r in range(n):
            if r != c:
                g = m[r][c]
                m[r] = [x - g * y for x, y in zip(m[r], m[c])]
    return [row[n:] for row in m]


def faults(games):
    """The games that ended by a fault, each with the player at fault ("White ..." or
    "Black ..." in cutechess's words) and whether that was one of Mavo's levels."""
    out = []
    for g in games:
        end = g["End"].lower()
        if g.get("Termination", "") in ("time forfeit", "illegal move", "stalled connection", "abandoned") \
                or any(w in end for w in FAULTS):
            who = g["White"] if end.startswith("white") else g["Black"] if end.startswith("black") else "?"
            out.append((who, f'{g["File"]}: {g["White"]} - {g["Black"]} {g["Result"]} {{{g["End"]}}}'))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("paths", nargs="+")
    ap.add_argument("--plot", help="PNG file for the plot")
    ap.add_argument("--markdown", action="store_true", help="the table as Markdown")
    ap.add_argument("--prior", type=int, default=0, help="virtual draws per pairing (default 0)")
    args = ap.parse_args()
    games = read_games(args.paths)
    rating, error = fit(games, args.prior)
    levels = sorted((int(LEVEL.match(p).group(1)), p) for p in rating if LEVEL.match(p))
    rows = []
    for setting, name in levels:
        mine = [g for g in games if name in (g["White"], g["Black"])]
        points = sum({"1-0": 1.0, "0-1": 0.0}.get(g["Result"], 0.5) if g["White"] == name
                     else {"1-0": 0.0, "0-1": 1.0}.get(g["Result"], 0.5) for g in mine)
        wins = sum((g["Result"] == "1-0") == (g["White"] == name) and g["Result"] != "1/2-1/2" for g in mine)
        draws = sum(g["Result"] == "1/2-1/2" for g in mine)
        met = {}
        for g in mine:
            other = g["Black"] if g["White"] == name else g["White"]
            mine_points = {"1-0": 1.0, "0-1": 0.0}.get(g["Result"], 0.5)
            met.setdefault(other, []).append(mine_points if g["White"] == name else 1 - mine_points)
        opponents = [f"{o} {sum(p):g}/{len(p)}" for o, p in sorted(met.items())]
        rows.append((setting, len(mine), wins, draws, len(mine) - wins - draws, points, rating[name],
                     1.96 * error[name], ", ".join(opponents)))
    if args.markdown:
        print("| UCI_Elo | games | +/=/- | score | measured | 95% error | points by opponent |")
        print("|---|---|---|---|---|---|---|")
        for s, n, w, d, l, pts, r, e, opp in rows:
            print(f"| {s} | {n} | {w}/{d}/{l} | {pts:g} ({100 * pts / n:.1f}%) | {r:.0f} | ±{e:.0f} | {opp} |")
    else:
        print(f"{'setting':>7} {'games':>5} {'+/=/-':>11} {'score':>14} {'rating':>6} {'95%':>5}  opponents")
        for s, n, w, d, l, pts, r, e, opp in rows:
            print(f"{s:7d} {n:5d} {f'{w}/{d}/{l}':>11} {f'{pts:g} ({100 * pts / n:.1f}%)':>14} {r:6.0f} {e:5.0f}  {opp}")
    bad = faults(games)
    mavo = [line for who, line in bad if who not in ANCHORS]
    print(f"{len(games)} games, {len(bad)} ended by a fault, {len(mavo)} of them Mavo's", flush=True)
    for who, line in bad:
        print(f"  at fault {who}: {line}")
    if args.plot:
        plot(rows, args.plot)
    return 0


def plot(rows, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    xs = [r[0] for r in rows]
    fig, ax = plt.subplots(figsize=(6, 5))
    low, high = min(xs) - 200, max(xs) + 200
    ax.plot([low, high], [low, high], color="grey", linestyle="--", label="y = x")
    ax.fill_between([low, high], [low - 100, high - 100], [low + 100, high + 100], color="grey", alpha=0.12,
                    label="within 100")
    ax.errorbar(xs, [r[6] for r in rows], yerr=[r[7] for r in rows], fmt="o", capsize=4, color="tab:blue",
                label="measured, 95% error bar")
    ax.set_xlabel("UCI_Elo setting")
    ax.set_ylabel("measured rating (ladder at 10 s + 0.1 s)")
    ax.set_title("Mavo's strength levels")
    ax.set_xlim(low, high)
    ax.set_ylim(low, high)
    ax.legend(loc="upper left")
    ax.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(path, dpi=100)


if __name__ == "__main__":
    sys.exit(main())
