// Win, draw and loss chances from a score: a model fitted on Mavo's own self-play games
// (tools/wdl_fit.py), in per mille from the side to move's view.
#pragma once

struct WdlChances {
  int win, draw, loss;  // per mille, summing to 1000
};

// The chances of a search score (centipawns, mate scores included) in a position with this
// much material on the board (both sides, pawns included, kings not, in centipawns).
WdlChances wdl_from_score(int score, int material);
