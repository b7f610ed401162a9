// Move ordering: scores for a node's moves, the staged picker, killers and the PV lines.
#pragma once

#include <cstdint>

#include "board/movegen.h"
#include "board/types.h"

struct PlyState;
struct SearchState;

// The best-scored entry from the cursor on, the first of equals; null when every entry left
// is excluded.
inline ScoredMove* best_entry(const MoveList* list) {
  ScoredMove* best = nullptr;
  int32_t best_score = SKIP_SCORE;
  for (ScoredMove* e = list->cursor; e != list->end; ++e) {
    if (e->score > best_score) {
      best = e;
      best_score = e->score;
    }
  }
  return best;
}

// Scores every move of the ply's list and sets its sort_limit.
void score_moves(PlyState* ply);
// The next move, the best-scored first while within sort_limit, then in list order; 0
// when none is left.
Move next_move(MoveList* list);
// Records a move that caused a beta cutoff.
void update_killers(Move move, bool mate, PlyState* ply);
// The line at ply becomes the move followed by the line of ply + 1.
void update_pv(Move move, int ply, SearchState* state);
