#!/usr/bin/python3
"""Tunes the calibration table: from games of an engine whose settings are its raw strengths
(the table the identity), fits the rating as a smooth function of the raw strength and
prints the raw strength that each setting needs.

The rating of level mavoR is modelled as a polynomial in x = (R - 1400) / 400 (degree 2 unless
told), fitted by maximum likelihood over all games at once (anchors fixed, a draw half a
point), so that every setting's games inform the whole curve; the curve is then inverted at
the settings. Games of other players than the anchors and mavoR (full strength) are left out.

    tools/levels/tune.py tools/levels/tuning [--at 600 1000 1400 1600 1750] [--degree 2]
"""
import argparse
import math
import sys

import numpy as np
from scipy.optimize import brentq, minimize
from scipy.special import expit

import rate


def features(name, degree):
    """(fixed rating, polynomial terms) of a player, or None for one the curve leaves out."""
    if name in rate.RATINGS:
        return rate.RATINGS[name], np.zeros(degree + 1)
    setting = rate.setting_of(name)
    if not setting or not setting.isdigit():
        return None
    x = (int(setting) - 1400) / 400
    return 0.0, x ** np.arange(degree + 1)


def fit_curve(games, degree):
    offset, design, score = [], [], []
    for g in games:
        a, b = features(g["White"], degree), features(g["Black"], degree)
        if a is None or b is None:
            continue
        offset.append(a[0] - b[0])
        design.append(a[1] - b[1])
        score.append(rate.white_score(g))
    offset, design, score = np.array(offset), np.array(design), np.array(score)

    def loss(p):
        e = np.clip(expit(rate.K * (design @ p + offset)), 1e-15, 1 - 1e-15)
        return -np.sum(score * np.log(e) + (1 - score) * np.log(1 - e)), -rate.K * design.T @ (score - e)

    def hessian(p):
        e = expit(rate.K * (design @ p + offset))
        return rate.K ** 2 * (design.T * (e * (1 - e))) @ design

    start = np.zeros(degree + 1)
    start[0] = 1400.0
    p = minimize(loss, start, jac=True, hess=hessian, method="trust-exact").x
    return p, np.linalg.pinv(hessian(p)), len(score)


def curve_rating(p, raw):
    return float(np.polyval(p[::-1], (raw - 1400) / 400))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("paths", nargs="+")
    ap.add_argument("--at", type=int, nargs="+", default=[600, 1000, 1400, 1600])
    ap.add_argument("--degree", type=int, default=2)
    ap.add_argument("--python-chess", help="the unpacked python-chess (the folder holding chess/)")
    args = ap.parse_args()
    rate.import_python_chess(args.python_chess)
    games = rate.read_games(args.paths)
    p, cov, n = fit_curve(games, args.degree)
    terms = " + ".join(f"{c:.0f} x^{i}" for i, c in enumerate(p))
    print(f"{n} games; rating(raw) = {terms}, x = (raw - 1400) / 400")
    for raw in range(400, 2201, 100):
        v = ((raw - 1400) / 400) ** np.arange(args.degree + 1)
        print(f"  raw {raw}: {curve_rating(p, raw):.0f} +- {1.96 * math.sqrt(max(v @ cov @ v, 0)):.0f}")
    print("calibration (setting, raw):")
    for elo in args.at:
        try:
            print(f"  {{{elo}, {brentq(lambda raw: curve_rating(p, raw) - elo, 0, 3000):.0f}}}")
        except ValueError:
            print(f"  {{{elo}, out of the curve's reach}}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
