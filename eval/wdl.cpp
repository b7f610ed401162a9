// The win-chance model: a logistic curve in the score for the win and for the loss, whose
// midpoint a and spread b depend on the material left (the fewer pieces, the more a pawn is
// worth). Its coefficients come from tools/wdl_fit.py.
#include "eval/wdl.h"

#include <algorithm>
#include <cmath>

#include "eval/eval.h"

namespace {

// a(m) = A0 + A1 m + A2 m^2 and b(m) = B0 + B1 m + B2 m^2, m the material in pawns, up to the
// start position's 80.8. Fitted on 29647 positions of 256 self-play games at 2 s + 0.02 s.
constexpr double A[3] = {279.277, -5.39359, 0.0366981};
constexpr double B[3] = {81.031, 1.72470, -0.0160007};
constexpr double MAX_MATERIAL_PAWNS = 81;

double logistic(double x) { return 1.0 / (1.0 + std::exp(-x)); }

}  // namespace

WdlChances wdl_from_score(int score, int material) {
  if (is_mate_score(score)) return score > 0 ? WdlChances{1000, 0, 0} : WdlChances{0, 0, 1000};
  const double m = std::clamp(material / 100.0, 0.0, MAX_MATERIAL_PAWNS);
  const double a = std::max(A[0] + (A[1] + A[2] * m) * m, 0.0);  // a >= 0: the two chances fit in 1000
  const double b = std::max(B[0] + (B[1] + B[2] * m) * m, 1.0);
  const int win = int(std::lround(1000 * logistic((score - a) / b)));
  const int loss = std::min(int(std::lround(1000 * logistic((-score - a) / b))), 1000 - win);
  return WdlChances{win, 1000 - win - loss, loss};
}
