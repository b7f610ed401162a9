#!/usr/bin/env python3
"""Fits Mavo's win/draw/loss model (eval/wdl.cpp) on its self-play games.

Every move of a game whose comment carries the mover's search score ("+0.36/12 0.07s", as
fastchess and cutechess write it) gives one sample: the score, the material on the board
before the move (both sides, pawns included, kings not, in pawns) and the game's result for
the side that moved. The model:

    win  = 1 / (1 + exp(-(score - a(m)) / b(m)))
    loss = 1 / (1 + exp(-(-score - a(m)) / b(m)))
    draw = 1 - win - loss,   a(m) = a0 + a1 m + a2 m^2,  b(m) = b0 + b1 m + b2 m^2

fitted by maximum likelihood (scipy). The games are split by their order: the first
(1 - holdout) share fits, the rest checks; --calibrate N draws N positions of the check games
and prints the model's chances against their results.

    /usr/bin/python3 tools/wdl/fit.py [--python-chess DIR] tools/wdl/games.pgn.gz [--calibrate 100]

Needs Debian's python3-numpy and python3-scipy, and python-chess to replay the games (found
as tools/python_chess_path.py says: build-clients/python-chess-1.11.2 by default).
"""
import argparse
import gzip
import os
import random
import re
import sys

import numpy as np
from scipy.optimize import minimize

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from python_chess_path import import_python_chess, python_chess_argument  # noqa: E402

VALUES = {"P": 1.00, "N": 3.10, "B": 3.15, "R": 5.20, "Q": 9.50}  # Mavo's piece values, in pawns
SCORE = re.compile(r"^([+-]?\d+\.\d+)/(\d+)")


def samples(path, chess):
    """(game index, score cp, material in pawns, result for the mover: 1, 0.5, 0, move number)."""
    opener = gzip.open if path.endswith(".gz") else open
    out = []
    with opener(path, "rt") as f:
        index = 0
        while True:
            game = chess.pgn.read_game(f)
            if game is None:
                break
            result = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}.get(game.headers.get("Result"))
            if result is None:
                continue
            board = game.board()
            for node in game.mainline():
                m = SCORE.match(node.comment.strip())
                if m:
                    material = sum(VALUES[p.symbol().upper()] for p in board.piece_map().values() if p.piece_type != chess.KING)
                    mover = result if board.turn == chess.WHITE else 1.0 - result
                    out.append((index, round(float(m.group(1)) * 100), material, mover, board.fullmove_number))
                board.push(node.move)
            index += 1
    return out, index


def chances(params, score, material):
    np.seterr(over="ignore")  # exp of a far score: the chance is then 0 or 1, as it should be
    a = np.maximum(params[0] + params[1] * material + params[2] * material**2, 0.0)
    b = np.maximum(params[3] + params[4] * material + params[5] * material**2, 1.0)
    win = 1.0 / (1.0 + np.exp(-(score - a) / b))
    loss = 1.0 / (1.0 + np.exp(-(-score - a) / b))
    return win, np.maximum(1.0 - win - loss, 0.0), loss


def fit(score, material, result):
    def loss_function(params):
        win, draw, loss = chances(params, score, material)
        p = np.where(result == 1.0, win, np.where(result == 0.0, loss, draw))
        return -np.sum(np.log(np.maximum(p, 1e-9)))

    start = np.array([150.0, 0.0, 0.0, 100.0, 0.0, 0.0])
    best = minimize(loss_function, start, method="Nelder-Mead", options={"maxiter": 20000, "maxfev": 20000, "xatol": 1e-4, "fatol": 1e-4})
    return best.x, best.fun / len(score)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("pgn", nargs="+")
    python_chess_argument(parser)
    parser.add_argument("--holdout", type=float, default=0.2, help="share of the games kept for the check")
    parser.add_argument("--max-score", type=int, default=2000, help="scores beyond are left out (won or lost games)")
    parser.add_argument("--calibrate", type=int, default=0, help="positions of the check games to show")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    chess = import_python_chess(args.python_chess)
    import chess.pgn

    data, games = [], 0
    for path in args.pgn:
        part, n = samples(path, chess)
        data += [(d[0] + games,) + tuple(d[1:]) for d in part]
        games += n
    cut = int(games * (1 - args.holdout))
    train = np.array([d for d in data if d[0] < cut and abs(d[1]) <= args.max_score], dtype=float)
    check = [d for d in data if d[0] >= cut and abs(d[1]) <= args.max_score]
    params, nll = fit(train[:, 1], train[:, 2], train[:, 3])
    print(f"games {games} (fit {cut}, check {games - cut}), positions {len(train)} fitted, {len(check)} to check")
    # Which variable the midpoint and spread should follow: the one that explains the results best.
    for name, column in (("nothing (constant a, b)", None), ("move number", 4), ("material", 2)):
        x = np.zeros(len(train)) if column is None else train[:, column]
        _, other = fit(train[:, 1], x, train[:, 3])
        print(f"  a, b by {name}: mean log-likelihood {-other:.4f}")
    print(f"a(m) = {params[0]:.3f} + {params[1]:.4f} m + {params[2]:.6f} m^2")
    print(f"b(m) = {params[3]:.3f} + {params[4]:.4f} m + {params[5]:.6f} m^2")
    print(f"mean log-likelihood per position {-nll:.4f}")
    for m in (10, 20, 40, 60, 78):
        w, d, l = chances(params, np.array([0.0, 100.0, 300.0]), m)
        print(f"  material {m:2d}: score 0 -> {w[0]*1000:.0f}/{d[0]*1000:.0f}/{l[0]*1000:.0f}, "
              f"100 -> {w[1]*1000:.0f}/{d[1]*1000:.0f}/{l[1]*1000:.0f}, 300 -> {w[2]*1000:.0f}/{d[2]*1000:.0f}/{l[2]*1000:.0f}")
    if args.calibrate:
        random.seed(args.seed)
        picked = np.array(random.sample(check, min(args.calibrate, len(check))), dtype=float)[:, :4]
        w, d, l = chances(params, picked[:, 1], picked[:, 2])
        expected = w + 0.5 * d
        edges = [0.0, 0.2, 0.4, 0.6, 0.8, 1.0001]
        print(f"\ncalibration: {len(picked)} positions of the check games, by the model's expected score")
        print("| expected score | positions | model W/D/L (per mille) | games won/drawn/lost | model score | game score |")
        print("|---|---|---|---|---|---|")
        for lo, hi in zip(edges, edges[1:]):
            sel = (expected >= lo) & (expected < hi)
            n = int(sel.sum())
            if not n:
                continue
            r = picked[sel, 3]
            print(f"| {lo:.1f}-{min(hi, 1):.1f} | {n} | {w[sel].mean()*1000:.0f}/{d[sel].mean()*1000:.0f}/{l[sel].mean()*1000:.0f} "
                  f"| {int((r == 1).sum())}/{int((r == 0.5).sum())}/{int((r == 0).sum())} | {expected[sel].mean():.2f} | {r.mean():.2f} |")
        print(f"| all | {len(picked)} | {w.mean()*1000:.0f}/{d.mean()*1000:.0f}/{l.mean()*1000:.0f} | "
              f"{int((picked[:, 3] == 1).sum())}/{int((picked[:, 3] == 0.5).sum())}/{int((picked[:, 3] == 0).sum())} "
              f"| {expected.mean():.2f} | {picked[:, 3].mean():.2f} |")
    print("\nfor eval/wdl.cpp:")
    print(f"constexpr double A[3] = {{{params[0]:.3f}, {params[1]:.5f}, {params[2]:.7f}}};")
    print(f"constexpr double B[3] = {{{params[3]:.3f}, {params[4]:.5f}, {params[5]:.7f}}};")


if __name__ == "__main__":
    main()
