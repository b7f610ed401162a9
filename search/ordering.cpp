// Move ordering. All moves are generated at once; the hash move, killers and captures are
// found by their scores, and only the first sort_limit + 1 moves are chosen by score.
#include "search/ordering.h"

#include <cstdint>
#include <utility>

#include "board/pst.h"
#include "board/query.h"
#include "search/context.h"

namespace {

constexpr int32_t HASH_MOVE_SCORE = 0x7FFFFFFF;
constexpr int32_t MATE_KILLER_SCORE = 0x7FFFFFFD;
constexpr int32_t CASTLING_SCORE = 30;
constexpr int32_t QUEEN_PROMOTION_SCORE = 0x7FFF;
constexpr int32_t UNDERPROMOTION_BASE = -32768;  // below everything not excluded
constexpr int32_t KILLER_SCORE = 50;

}  // namespace

void score_moves(PlyState* ply) {
  MoveList* list = &ply->moves;
  const Position* pos = list->position;
  const int side = pos->side;
  int good = 0;
  for (ScoredMove* e = list->begin; e != list->end; ++e) {
    const Move m = e->move;
    const int captured = move_captured(m), piece = move_piece(m), promotion = move_promotion(m);
    int32_t score;
    bool is_good = true;
    if (m == list->hash_move) {
      score = HASH_MOVE_SCORE;
    } else if (m == ply->mate_killers[0] || m == ply->mate_killers[1]) {
      score = MATE_KILLER_SCORE;
    } else if (m <= CASTLE_BQ) {
      score = CASTLING_SCORE;
    } else if (promotion == QUEEN) {
      score = QUEEN_PROMOTION_SCORE;
    } else if (promotion) {
      score = UNDERPROMOTION_BASE + promotion;
      is_good = false;
    } else if (captured && piece == KING) {
      score = PIECE_VALUE[captured];  // the king only takes what is undefended
    } else if (captured && piece < captured) {
      score = PIECE_VALUE[captured] - PIECE_VALUE[piece];  // wins material whatever follows
    } else if (captured) {
      score = see(pos, m);
      is_good = score >= 0;
    } else if (m == ply->killers[0] || m == ply->killers[1]) {
      score = KILLER_SCORE;
    } else {
      // Quiet moves (en passant included) by how much better their piece stands after.
      score = pst(side, piece, move_to(m)) - pst(side, piece, move_from(m));
      is_good = false;
    }
    e->score = score;
    good += is_good;
  }
  list->sort_limit = good + ((list->count - good) >> 3);
}

Move next_move(MoveList* list) {
  if (list->picked > list->sort_limit) {
    // The tail comes in list order; selecting it would cost a scan per move.
    while (list->cursor != list->end) {
      const ScoredMove* e = list->cursor++;
      if (e->score == SKIP_SCORE) continue;
      ++list->picked;
      return e->move;
    }
    return 0;
  }
  ScoredMove* best = best_entry(list);
  if (!best) return 0;
  std::swap(*best, *list->cursor);
  ++list->picked;
  return (list->cursor++)->move;
}

void update_killers(Move move, bool mate, PlyState* ply) {
  Move* slots = ply->killers;
  if (mate) {
    slots = ply->mate_killers;
  } else if (move_captured(move)) {
    return;  // captures are found by their own scores
  }
  // Slot 0 holds the latest cutoff move, slot 1 the last one that cut twice in a row.
  if (move == slots[0]) {
    slots[1] = move;
  } else {
    slots[0] = move;
  }
}

void update_pv(Move move, int ply, SearchState* state) {
  Move* line = state->plies[ply].pv;
  line[ply] = move;
  if (ply + 1 >= MAX_PLY) return;
  const Move* child = state->plies[ply + 1].pv;
  for (int i = ply + 1; i < MAX_PLY; ++i) {
    line[i] = child[i];
    if (!child[i]) break;
  }
}
