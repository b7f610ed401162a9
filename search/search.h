// Search records kept in the engine, and the root search entry point.
#pragma once

#include <cstdint>

#include "board/movegen.h"
#include "board/types.h"

struct Engine;

constexpr int MAX_PLY = 64;
constexpr int MOVE_STACK_SIZE = 8192;
constexpr int MAX_PV_LINES = 10;

struct SearchLimits {
  int32_t infinite;
  int32_t wtime, btime, winc, binc, movestogo;
  uint32_t start_time;
  int32_t elapsed, budget, reserve;
  int32_t mate, depth, nodes, movetime;
  int32_t searchmoves;
};

struct PlyState {
  int32_t null_move_made;
  int32_t reducible;
  Move pv[MAX_PLY];
  Move killers[2];
  Move mate_killers[2];
  MoveList moves;
};

struct SearchState {
  int32_t iteration;
  int32_t root_material[2];
  ScoredMove move_stack[MOVE_STACK_SIZE];
  PlyState plies[MAX_PLY];
};

struct SearchStats {
  uint32_t node_count, qnodes, zw_tries, tt_hits, tt_moves, iid_calls, null_tries, null_cutoffs;
  uint32_t futility_drops, razor_drops, lmr_reductions, lmr_researches, pv_researches;
  uint32_t eval_calls, eval_hits, pawn_calls, pawn_hits;
};

struct PVLine {
  int32_t score;
  int32_t depth;
  int32_t bound;
  Move moves[MAX_PLY];
};

// Searches the engine's position within its limits and reports the best move.
// Returns 0 when the position has no legal move.
int search_root(Engine* engine);
