// Quiescence: below the nominal depth, only captures, queen promotions and en passant are
// searched, so that leaves are scored in quiet positions. In check every evasion is.
#include <algorithm>

#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/query.h"
#include "search/context.h"
#include "eval/eval.h"
#include "search/ordering.h"
#include "search/tree.h"
#include "search/tt.h"

namespace {

constexpr int QUEEN_CAPTURE_PROMOTION_BONUS = 5;
constexpr int EN_PASSANT_SCORE = 1;
constexpr int QUEEN_PUSH_PROMOTION_SCORE = 5;

// Captures by the value they take less the taker's; promotions and en passant by hand.
// Everything else is excluded, and its entry cleared.
void quiescence_score_moves(MoveList* list) {
  const Position* pos = list->position;
  for (ScoredMove* e = list->begin; e != list->end; ++e) {
    const Move m = e->move;
    const int captured = move_captured(m), piece = move_piece(m), promotion = move_promotion(m);
    if (captured) {
      if (promotion == QUEEN) {
        e->score = PIECE_VALUE[captured] + QUEEN_CAPTURE_PROMOTION_BONUS;
      } else if (promotion) {
        e->score = SKIP_SCORE;
      } else if (piece == KING) {
        e->score = PIECE_VALUE[captured];
      } else {
        e->score = PIECE_VALUE[captured] - PIECE_VALUE[piece];
      }
    } else if (move_to(m) == pos->ep_square) {
      e->score = EN_PASSANT_SCORE;
    } else if (promotion == QUEEN && see_at_least_zero(pos, m)) {
      e->score = QUEEN_PUSH_PROMOTION_SCORE;
    } else {
      e->score = SKIP_SCORE;
      e->move = 0;
    }
  }
}

// Pawn pushes (for their promotions), then all captures in the generator's order. Without a
// pawn about to promote every push would be excluded: the pushes then get no entries, only
// their room, so that the list still ends where the next ply's list starts. Returns the
// number of pushes left out.
int generate_tactical_moves(MoveList* list) {
  int pushes_left_out = 0;
  if (pawn_can_promote(list)) {
    gen_pawn_pushes(list);
  } else {
    pushes_left_out = count_pawn_pushes(list);
    list->end += pushes_left_out;
    list->begin = list->cursor = list->end;
  }
  gen_captures(list);
  return pushes_left_out;
}

// The pick while the cursor would still stand on an excluded push that was left out: that
// entry would be swapped into the chosen move's place, so the place becomes excluded and the
// moves after the cursor stay in their order.
Move next_move_over_left_out(MoveList* list) {
  ScoredMove* best = best_entry(list);
  if (!best) return 0;
  const Move m = best->move;
  *best = {0, SKIP_SCORE};
  ++list->picked;
  return m;
}

// The picker of the node: over the room of the pushes left out first, then as usual.
Move next_quiescence_move(MoveList* list, int* left_out) {
  if (*left_out == 0) return next_move(list);
  --*left_out;
  return next_move_over_left_out(list);
}

}  // namespace

int quiescence(int alpha, int beta, int ply, SearchContext* ctx, int stand_pat) {
  SearchState* state = &ctx->state;
  PlyState* node = &state->plies[ply];
  node->pv[ply] = 0;  // the node's line: none until a move raises alpha
  // The deepest ply record: nothing can follow it.
  if (ply == MAX_PLY - 1) return evaluate(ctx, alpha, beta);
  if (node_interrupted(ctx)) return 0;
  if (!move_stack_has_room(ctx, ply) || settle_for_first_score(ctx)) return evaluate(ctx, alpha, beta);

  Position* pos = &ctx->pos;
  SearchStats* stats = &ctx->stats;
  MoveList* list = enter_node(ctx, ply);

  // Transposition-table cut-off (worth counted with the main search's step 2). Entries
  // quiescence stores have depth 0, so only the main search's can decide here.
  int value = alpha;
  if (tt_cut(ctx, tt_probe(ctx, ply, 1, &value, beta), alpha, beta, &value)) return std::min(value, beta);

  const bool in_check = pos->in_check;
  int left_out = 0;  // excluded pushes without an entry, still ahead of the cursor
  if (in_check) {
    gen_legal_moves(list);  // the evasions
    score_moves(node);
  } else {
    // Standing pat: the side to move need not capture.
    const int eval = stand_pat != NO_STAND_PAT ? stand_pat : evaluate(ctx, alpha, beta);
    if (eval >= beta) return beta;
    if (eval > alpha) alpha = eval;
    // Pins matter only to the generation, which a stand-pat cut-off never reaches.
    list->pinned = pinned_pieces(pos, pos->side, pos->king_square[pos->side]);
    ScoredMove* start = list->begin;
    left_out = generate_tactical_moves(list);
    // Every move comes in strict score order: the tail stage never starts.
    count_moves(list, start);
    quiescence_score_moves(list);
  }
  // The children's table buckets and evaluation slots start loading now, so that the wait
  // overlaps the picking, the exchange tests and the siblings searched first.
  for (const ScoredMove* e = list->begin; e != list->end; ++e)
    if (e->score != SKIP_SCORE) prefetch_child(ctx, e->move);

  Move best = 0;
  int bound = TT_UPPER;
  bool any_move = false;
  while (const Move m = next_quiescence_move(list, &left_out)) {
    any_move = true;
    ++stats->node_count;
    ++stats->qnodes;
    // A capture by a more valuable piece that loses material by exchange is not worth it.
    if (!in_check && !move_promotion(m) && move_captured(m) < move_piece(m) && !see_at_least_zero(pos, m)) continue;
    make_move(pos, m);
    const int score = -quiescence(-beta, -alpha, ply + 1, ctx, NO_STAND_PAT);
    unmake_move(pos);
    if (search_stopped(ctx)) return 0;
    if (score > alpha) {
      if (score >= beta) {
        tt_store(ctx, ply, 0, TT_LOWER, score, m);
        update_killers(m, score >= MATE_BOUND, node);
        return beta;
      }
      alpha = score;
      best = m;
      bound = TT_EXACT;
      // The line goes on through quiescence, so that a mate it finds is shown to its end.
      update_pv(m, ply, state);
    }
  }
  if (!in_check) return alpha;
  if (!any_move) return ply - MATE_SCORE;
  tt_store(ctx, ply, 1, bound, alpha, best);
  return alpha;
}
