// The recursive searches below the root and the tests that interrupt them.
#pragma once

#include <climits>

#include "board/types.h"
#include "search/context.h"
#include "search/tt.h"

// The ply's list, emptied: it starts where the parent's ends, so the lists of a line lie back
// to back.
inline MoveList* enter_node(SearchContext* ctx, int ply) {
  MoveList* list = &ctx->state.plies[ply].moves;
  init_move_list(list, &ctx->pos, ctx->state.plies[ply - 1].moves.end);
  return list;
}

// The evaluation of the context's position, with its caches and counters.
inline int evaluate(SearchContext* ctx, int alpha, int beta) {
  return evaluate(&ctx->pos, &ctx->caches, &ctx->stats, alpha, beta);
}

// No stand-pat value handed to quiescence: it evaluates itself.
constexpr int NO_STAND_PAT = INT_MIN;

int search_pv(int alpha, int beta, int ply, int depth, SearchContext* ctx);
// Zero window (beta - 1, beta).
int search_zw(int beta, int ply, int depth, SearchContext* ctx);
int quiescence(int alpha, int beta, int ply, SearchContext* ctx, int stand_pat);

// Whether a table probe's result settles the node within (alpha, beta): an exact score (left
// in *value), an upper bound at or below alpha (*value = alpha) or a lower bound at or above
// beta (*value = beta). Each such hit is counted.
inline bool tt_cut(SearchContext* ctx, int probe, int alpha, int beta, int* value) {
  switch (probe) {
    case TT_EXACT:
      break;
    case TT_UPPER:
      *value = alpha;
      break;
    case TT_LOWER:
      *value = beta;
      break;
    default:
      return false;
  }
  ++ctx->stats.tt_hits;
  return true;
}

// Fills the late-move-reduction tables; once at start-up.
void build_reduction_tables();

// A move after the first at a principal-variation node (the root included), already made as
// move `number` of the node's reduction count. It is expected to fail low: a zero window
// around alpha proves it, at a depth reduced by its number when it is reducible and again at
// full depth when the reduced proof fails, and only a move that still beats alpha is searched
// with the window (pv_alpha, pv_beta). Returns its score; after a stop the score means nothing.
int search_later_move(SearchContext* ctx, int ply, int depth, bool reducible, int number, int alpha, int pv_alpha,
                      int pv_beta);

// The report of the search as it stands; root: the lines' position is the context's (only
// between root moves).
SearchReport search_report(const SearchContext* ctx, bool at_root);

// Starts the clock and sets the budget of the search.
void allocate_time(SearchContext* ctx);
void update_elapsed(Engine* engine);
// Refreshes the elapsed time and raises the stop request when the budget is spent.
void check_time(Engine* engine);
// The clock, then the input, then (every 2097152 nodes) the progress report; called every
// 4096 nodes and after every root move.
void periodic_check(SearchContext* ctx);
// Node entry: the node limit, and every 4096 nodes the periodic check. True when the
// search must stop; every caller then returns at once, storing and updating nothing.
bool node_interrupted(SearchContext* ctx);
// Whether the move stack still has room for the lists of a node at this ply; a line that
// would outgrow it is scored as a leaf.
bool move_stack_has_room(const SearchContext* ctx, int ply);
// The stop request: raised by the clock, the node limit or a command, it stays raised; it
// takes effect at once from the second iteration on, and in the first once that has its
// first root move's score and has run longer than a first iteration usually takes.
bool search_stopped(const SearchContext* ctx);
// The first iteration takes a few hundred nodes, seldom a few thousand: a stop raised during
// it waits for its end until it has run this long, so that a limit of 0 still plays the best
// move of the whole first iteration.
constexpr uint32_t FIRST_ITERATION_NODES = 20000;
// A stop waits, in a first iteration that has run long, for its first root move's score:
// quiescence then takes each node's evaluation as its score, so that the score comes soon.
inline bool settle_for_first_score(const SearchContext* ctx) {
  return ctx->engine->stop_requested && ctx->state.iteration == 1 && !ctx->pv_lines[0].moves[0] &&
         ctx->stats.node_count >= FIRST_ITERATION_NODES;
}
