#!/usr/bin/env python3
"""Tunes the calibration table: from games of an engine whose settings are its raw strengths
(the table the identity), fits the rating as a smooth function of the raw strength and
prints the raw strength that each setting needs.

The rating of level mavoR is modelled as a + b x + c x^2 with x = (R - 1400) / 400, fitted
by maximum likelihood over all games at once (anchors fixed, a draw half a point), so that
every setting's games inform the whole curve; the curve is then inverted at the settings.

    tools/levels/tune.py tools/levels/tuning [--at 600 1000 1200 1400 1600 1800]
"""
import argparse
import math
import sys

import rate


def curve_rating(p, raw):
    x = (raw - 1400) / 400
    return p[0] + p[1] * x + p[2] * x * x


def fit_curve(games):
    k = math.log(10) / 400
    rows = []
    for g in games:
        s = {"1-0": 1.0, "0-1": 0.0}.get(g["Result"], 0.5)
        rows.append((g["White"], g["Black"], s))

    def side(name):  # (fixed rating or None, raw strength)
        if name in rate.ANCHORS:
            return rate.ANCHORS[name], None
        m = rate.LEVEL.match(name)
        return None, int(m.group(1)) if m else None

    def features(name):
        fixed, raw = side(name)
        if fixed is not None:
            return fixed, [0.0, 0.0, 0.0]
        x = (raw - 1400) / 400
        return 0.0, [1.0, x, x * x]

    data = []
    for a, b, s in rows:
        fa, va = features(a)
        fb, vb = features(b)
        data.append((fa - fb, [u - v for u, v in zip(va, vb)], s))
    p = [1400.0, 300.0, 0.0]
    for _ in range(100):
        grad = [0.0] * 3
        hess = [[0.0] * 3 for _ in range(3)]
        for c, v, s in data:
            d = c + sum(pi * vi for pi, vi in zip(p, v))
            e = 1 / (1 + math.exp(-k * d))
            for i in range(3):
                grad[i] += k * (s - e) * v[i]
                for j in range(3):
                    hess[i][j] += k * k * e * (1 - e) * v[i] * v[j]
        step = rate.solve(hess, grad)
        p = [pi + si for pi, si in zip(p, step)]
        if max(map(abs, step)) < 1e-4:
            break
    return p, rate.invert(hess)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("paths", nargs="+")
    ap.add_argument("--at", type=int, nargs="+", default=[600, 1000, 1200, 1400, 1600, 1800])
    args = ap.parse_args()
    games = rate.read_games(args.paths)
    p, cov = fit_curve(games)
    print(f"{len(games)} games; rating(raw) = {p[0]:.0f} + {p[1]:.0f} x + {p[2]:.0f} x^2, x = (raw - 1400) / 400")
    for raw in range(600, 2001, 200):
        x = (raw - 1400) / 400
        v = [1, x, x * x]
        var = sum(v[i] * cov[i][j] * v[j] for i in range(3) for j in range(3))
        print(f"  raw {raw}: {curve_rating(p, raw):.0f} +- {1.96 * math.sqrt(max(var, 0)):.0f}")
    print("calibration (setting, raw):")
    for elo in args.at:
        lo, hi = 0.0, 3000.0
        for _ in range(60):
            mid = (lo + hi) / 2
            lo, hi = (mid, hi) if curve_rating(p, mid) < elo else (lo, mid)
        print(f"  {{{elo}, {lo:.0f}}}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
