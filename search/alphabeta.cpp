// The principal-variation search below the root: search_pv keeps an open window and the
// line, search_zw tests one bound with a zero window and does the pruning.
//
// Both are written as numbered steps. The Elo beside a step is what it is worth here,
// measured by removing it, self-play 5+0.05, with its 95% error: a guide to what a change
// risks, not a precise figure.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "board/draw.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/context.h"
#include "eval/eval.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/syzygy.h"
#include "search/tree.h"
#include "search/threads.h"
#include "search/tt.h"

namespace {

// Late-move reductions, by depth and move number (both capped at 63): in a well-ordered list a
// late move seldom beats the best one, so it is first searched shallower. Off the principal
// variation the reductions are twice as deep.
int ReductionPV[64][64];
int ReductionZW[64][64];

// The reduction a table gives, capped so that the reduced child's depth stays at least 0.
int reduction(const int table[64][64], int depth, int number) {
  return std::min(table[std::min(depth, 63)][std::min(number, 63)], depth - 1);
}

constexpr int FUTILITY_MARGIN = 300;  // depth 1
constexpr int RAZOR_MARGIN = 900;     // depth 2
constexpr int NULL_MOVE_REDUCTION = 2;
// Moves deferred while another thread searches them (search_zw): from this depth, at most
// this many at a node.
constexpr int DEFER_DEPTH = 5;
constexpr int MAX_DEFERRED = 64;
constexpr int NULL_MOVE_MATERIAL = 900;  // each side needs more, pawns included

// Every legal move, scored for the picker. The children's table buckets and evaluation slots
// start loading at once, so that each child's probe finds its bucket already on its way.
void generate_moves(const SearchContext* ctx, PlyState* node) {
  MoveList* list = &node->moves;
  assert(list->end == list->begin && list->picked == 0);  // a list is emptied before it is filled
  gen_legal_moves(list);
  score_moves(node);
  for (const ScoredMove* e = list->begin; e != list->end; ++e) prefetch_child(ctx, e->move);
}

// Called with the move made. A checking move is never reduced, nor a capture that restores
// the root's material (it answers a capture made earlier in the line).
bool is_reducible(const SearchContext* ctx, Move m) {
  const Position* pos = &ctx->pos;
  if (pos->in_check) return false;
  const int* root = ctx->state.root_material;
  return !(move_captured(m) && pos->material[WHITE] == root[WHITE] && pos->material[BLACK] == root[BLACK]);
}

// The child of a move already made, with a zero window around alpha: at depth reduced by r,
// and again at full depth when the reduced search beats alpha. After a stop the score means
// nothing.
int search_reduced(SearchContext* ctx, int ply, int depth, int r, int alpha) {
  SearchStats* stats = &ctx->stats;
  if (r > 0) ++stats->lmr_reductions;
  int score = -search_zw(-alpha, ply + 1, depth - r - 1, ctx);
  if (r > 0 && score > alpha && !search_stopped(ctx)) {
    ++stats->lmr_researches;
    score = -search_zw(-alpha, ply + 1, depth - 1, ctx);
  }
  return score;
}

// Several threads: a later move that another thread is searching now waits until the
// node's other moves are done, so that the threads part ways instead of searching one
// subtree side by side; its result is then most often in the table. Only where the subtree
// is deep enough to be worth the shared slot's cost.
struct Deferral {
  SearchPool* shared;  // null: one thread, or a node too shallow
  Move moves[MAX_DEFERRED];
  int count, next;              // next: -1 while the list's own moves still come
  std::atomic<uint32_t>* slot;  // the slot of the move being searched, null for none
  uint32_t tag;
};

Deferral start_deferral(const SearchContext* ctx, int depth) {
  Deferral d;
  d.shared = depth >= DEFER_DEPTH ? shared_pool(ctx) : nullptr;
  d.count = 0;
  d.next = -1;
  d.slot = nullptr;
  d.tag = 0;
  return d;
}

// True when m waits: another thread searches it now. Else this thread marks it as its own.
bool defer_busy_move(Deferral* d, const Position* pos, const MoveList* list, Move m) {
  d->slot = nullptr;
  if (!d->shared || list->picked <= 1) return false;
  std::atomic<uint32_t>* slot = busy_slot(d->shared, pos->hash_key, m, &d->tag);
  if (d->next < 0 && d->count < MAX_DEFERRED && slot->load(std::memory_order_relaxed) == d->tag) {
    d->moves[d->count++] = m;
    return true;
  }
  slot->store(d->tag, std::memory_order_relaxed);
  d->slot = slot;
  return false;
}

// The move's mark taken off, unless another thread has taken the slot since.
void release_move(Deferral* d) {
  if (!d->slot) return;
  uint32_t mine = d->tag;
  d->slot->compare_exchange_strong(mine, 0, std::memory_order_relaxed);
}

// The list's next move, then the moves deferred, in their order; false when none is left.
bool next_or_deferred(MoveList* list, Deferral* d, Move* m) {
  if (d->next < 0) {
    if ((*m = next_move(list))) return true;
    d->next = 0;
  }
  if (d->next >= d->count) return false;
  *m = d->moves[d->next++];
  return true;
}

}  // namespace

void build_reduction_tables() {
  for (int d = 0; d < 64; ++d) {
    for (int m = 0; m < 64; ++m) {
      const double q = d && m ? std::log(double(d)) * std::log(double(m)) : 0;
      ReductionZW[d][m] = q / 1.5 >= 1 ? int(std::floor(q / 1.5)) : 0;
      ReductionPV[d][m] = q / 3 >= 1 ? int(std::floor(q / 3)) : 0;
    }
  }
}

int search_later_move(SearchContext* ctx, int ply, int depth, bool reducible, int number, int alpha, int pv_alpha,
                      int pv_beta) {
  SearchStats* stats = &ctx->stats;
  ++stats->zw_tries;
  const int r = reducible ? reduction(ReductionPV, depth, number) : 0;
  int score = search_reduced(ctx, ply, depth, r, alpha);
  if (score > alpha && !search_stopped(ctx)) {
    ++stats->pv_researches;
    score = -search_pv(-pv_beta, -pv_alpha, ply + 1, depth - 1, ctx);
  }
  return score;
}

int search_pv(int alpha, int beta, int ply, int depth, SearchContext* ctx) {
  // Step 1. Node entry: a stop, no room left on the move stack, a draw.
  if (node_interrupted(ctx)) return 0;
  if (!move_stack_has_room(ctx, ply)) return evaluate(ctx, alpha, beta);
  Position* pos = &ctx->pos;
  SearchState* state = &ctx->state;
  SearchStats* stats = &ctx->stats;
  PlyState* node = &state->plies[ply];
  MoveList* list = enter_node(ctx, ply);
  node->pv[ply] = 0;  // a node that returns early has no line of its own
  if (search_draw_test(pos)) return 0;

  // Step 2 (115 +- 96 Elo, with search_zw's and quiescence's). Transposition-table cut-off:
  // an entry at least this deep that decides the window answers the node without a search.
  int value = alpha;
  const int probe = tt_probe(ctx, ply, depth, &value, beta);
  if (tt_cut(ctx, probe, alpha, beta, &value)) {
    // The line is the stored move alone: what follows it is not known here. Another thread
    // may have written the entry's data under this key, so the move enters the line only when
    // it is legal here (the node's empty list is room enough to check it).
    if (probe == TT_EXACT && value < beta && is_legal_move(pos, list->hash_move, list->begin)) {
      if (ply + 1 < MAX_PLY) state->plies[ply + 1].pv[ply + 1] = 0;
      update_pv(list->hash_move, ply, state);
    }
    return value;
  }

  // Step 2b. Endgame tables: a position in them has a known result. One that does not settle
  // the window still bounds the score: a win raises alpha, a loss caps what is returned.
  int table_cap = MATE_SCORE, bound = TT_UPPER;
  if (const int table = syzygy_probe(ctx, ply, depth, alpha, beta, &value)) {
    if (syzygy_settles(table, value, alpha, beta)) return table == TT_EXACT ? value : table == TT_LOWER ? beta : alpha;
    if (table == TT_LOWER) {
      alpha = value;
      bound = TT_EXACT;  // unless a move finds a mate, the win is the score
    } else {
      table_cap = value;
    }
  }

  // Step 3. The horizon: quiescence settles the captures.
  if (depth == 0) return quiescence(alpha, beta, ply, ctx, NO_STAND_PAT);

  // Step 4 (0 +- 61 Elo). Internal iterative deepening: without a hash move, a shallower
  // search finds one, so that the best move is likely searched first.
  if (list->hash_move) {
    ++stats->tt_moves;
  } else if (depth > 2) {
    ++stats->iid_calls;
    search_pv(alpha, beta, ply, depth - 2, ctx);
    if (search_stopped(ctx)) return 0;
    // The shallower search filled this ply's list: start the node's own list afresh.
    list = enter_node(ctx, ply);
    list->hash_move = tt_probe_move(ctx);
  }

  // Step 5. Every legal move; none is mate or stalemate.
  generate_moves(ctx, node);
  Move m = next_move(list);
  if (!m) return pos->in_check ? ply - MATE_SCORE : 0;

  // Step 6. The moves: the first with the full window, every later one proved with a zero
  // window first, late-move reductions included (search_later_move).
  bool first = true;
  Move best = 0;
  do {
    ++stats->node_count;
    make_move(pos, m);
    node->reducible = is_reducible(ctx, m);
    int score;
    if (first) {
      score = -search_pv(-beta, -alpha, ply + 1, depth - 1, ctx);
      first = false;
    } else {
      score = search_later_move(ctx, ply, depth, node->reducible, list->picked, alpha, alpha, beta);
    }
    unmake_move(pos);
    if (search_stopped(ctx)) return 0;
    if (score > alpha) {
      if (score >= beta) {
        // Step 7. A cut-off: the move becomes a killer (see search_zw's step 8) and the table
        // keeps the bound.
        update_killers(m, score >= MATE_BOUND, node);
        tt_store(ctx, ply, depth, TT_LOWER, score, m);
        return beta;
      }
      alpha = score;
      best = m;
      bound = TT_EXACT;
      update_pv(m, ply, state);
    }
  } while ((m = next_move(list)));

  // Step 8. No cut-off: the table keeps the exact score or the upper bound.
  alpha = std::min(alpha, table_cap);
  tt_store(ctx, ply, depth, bound, alpha, best);
  return alpha;
}

int search_zw(int beta, int ply, int depth, SearchContext* ctx) {
  // Step 1. Node entry: a stop, no room left on the move stack, a draw.
  if (node_interrupted(ctx)) return 0;
  if (!move_stack_has_room(ctx, ply)) return evaluate(ctx, beta - 1, beta);
  Position* pos = &ctx->pos;
  SearchState* state = &ctx->state;
  SearchStats* stats = &ctx->stats;
  PlyState* node = &state->plies[ply];
  const PlyState* parent = &state->plies[ply - 1];
  MoveList* list = enter_node(ctx, ply);
  if (search_draw_test(pos)) return 0;

  // Step 2 (115 +- 96 Elo, with search_pv's and quiescence's). Transposition-table cut-off:
  // an entry at least this deep that decides the bound answers the node without a search.
  int value = beta - 1;
  const int probe = tt_probe(ctx, ply, depth, &value, beta);
  if (tt_cut(ctx, probe, beta - 1, beta, &value)) return value < beta ? beta - 1 : beta;  // fail-hard

  // Step 2b. Endgame tables: a position in them has a known result.
  if (const int table = syzygy_probe(ctx, ply, depth, beta - 1, beta, &value);
      table && syzygy_settles(table, value, beta - 1, beta))
    return value < beta ? beta - 1 : beta;

  // Step 3. The horizon: quiescence settles the captures.
  if (depth == 0) return quiescence(beta - 1, beta, ply, ctx, NO_STAND_PAT);

  // Whether step 5 will try the null move: its child's bucket then loads during step 4.
  const bool null_move_allowed = probe != TT_AVOID_NULL && pos->material[WHITE] > NULL_MOVE_MATERIAL &&
                                 pos->material[BLACK] > NULL_MOVE_MATERIAL && !parent->null_move_made && !pos->in_check;
  if (null_move_allowed) prefetch_child(ctx, NULL_MOVE);

  // Step 4 (futility 2 +- 47 Elo, razoring 24 +- 56 Elo). Futility (depth 1) and razoring
  // (depth 2): after a quiet move, a position far below beta is unlikely to reach it with the
  // moves left, so it is left to quiescence, which starts from the evaluation already made.
  if ((depth == 1 || depth == 2) && parent->reducible) {
    const int eval = evaluate(ctx, beta - 1, beta);
    if (eval + (depth == 1 ? FUTILITY_MARGIN : RAZOR_MARGIN) < beta) {
      ++(depth == 1 ? stats->futility_drops : stats->razor_drops);
      return quiescence(beta - 1, beta, ply, ctx, eval);
    }
  }

  // Step 5 (53 +- 58 Elo). Null move: if passing still holds beta at a reduced depth, a real
  // move would too. Not in check, not twice in a row, not with little material (zugzwang),
  // and not where the table says it fails.
  if (null_move_allowed) {
    ++stats->null_tries;
    make_move(pos, NULL_MOVE);
    node->null_move_made = true;
    const int reduced = depth - 1 - NULL_MOVE_REDUCTION;
    const int v = reduced > 0 ? -search_zw(1 - beta, ply + 1, reduced, ctx)
                              : -quiescence(-beta, 1 - beta, ply + 1, ctx, NO_STAND_PAT);
    node->null_move_made = false;
    unmake_move(pos);
    if (search_stopped(ctx)) return 0;
    if (v >= beta) {
      ++stats->null_cutoffs;
      tt_store(ctx, ply, depth, TT_LOWER, beta, 0);
      return beta;
    }
  }

  // Step 6. Every legal move; none is mate or stalemate.
  generate_moves(ctx, node);
  Move m = next_move(list);
  if (!m) return pos->in_check ? ply - MATE_SCORE : 0;

  // A move another thread is searching now comes after the rest (Deferral).
  Deferral deferral = start_deferral(ctx, depth);
  do {
    if (defer_busy_move(&deferral, pos, list, m)) continue;
    ++stats->node_count;
    make_move(pos, m);
    node->reducible = is_reducible(ctx, m);
    // Step 7 (80 +- 56 Elo). Late-move reductions: a late reducible move is searched
    // shallower first, and again at full depth only when it holds beta. The first move has
    // picked 1 and table entry 0: it is never reduced.
    const int r = node->reducible ? reduction(ReductionZW, depth, list->picked) : 0;
    const int v = search_reduced(ctx, ply, depth, r, beta - 1);
    unmake_move(pos);
    release_move(&deferral);
    if (search_stopped(ctx)) return 0;
    if (v >= beta) {
      // Step 8 (53 +- 56 Elo). Killer moves: a quiet move (or a mate) that refutes here
      // likely refutes the sibling positions too, so this ply tries it early from now on.
      update_killers(m, v >= MATE_BOUND, node);
      tt_store(ctx, ply, depth, TT_LOWER, beta, m);
      return beta;
    }
  } while (next_or_deferred(list, &deferral, &m));

  // Step 9. No move holds beta: the table keeps the upper bound.
  tt_store(ctx, ply, depth, TT_UPPER, beta - 1, 0);
  return beta - 1;
}
