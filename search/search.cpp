// The root: iterative deepening over the root moves, MultiPV lines, root move ordering by
// subtree size, and the end of the search on its limits or on a stop.
#include "search/search.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "engine/engine.h"
#include "search/context.h"
#include "eval/eval.h"
#include "search/ordering.h"
#include "search/syzygy.h"
#include "search/threads.h"
#include "search/tree.h"
#include "search/tt.h"

namespace {

constexpr int MAX_ITERATION = MAX_PLY - 1;  // quiescence evaluates at the last ply record
constexpr int32_t LAST_PV_MOVE_SCORE = INT32_MAX;

void clear_pv_lines(SearchContext* ctx) {
  for (PVLine& line : ctx->pv_lines) {
    line.score = -MATE_SCORE;
    line.depth = 0;
    line.bound = 0;
    std::memset(line.moves, 0, sizeof line.moves);
  }
}

// The helpers skip iterations in blocks of their own size and phase, so that at any moment
// the threads search several depths and fill the table ahead of the main thread: helper k
// skips depth d when (d + phase) / size is odd. The main thread (0) skips none. At 4 threads
// this took the time to depth 13 on the bench's positions from 0.74-0.83 of one thread's to
// 0.52-0.61, against helpers that only started one depth apart.
bool helper_skips_depth(int helper, int d) {
  static constexpr int SIZE[20] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
  static constexpr int PHASE[20] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};
  if (helper == 0) return false;
  const int k = (helper - 1) % 20;
  return ((d + PHASE[k]) / SIZE[k]) % 2 != 0;
}

// Stable: highest score first, ties in their previous order.
void sort_root_moves(MoveList* root) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (ScoredMove* e = root->end - 1; e > root->begin; --e) {
      if (e[-1].score < e->score) {
        std::swap(e[-1], *e);
        swapped = true;
      }
    }
  }
}

// Later line first when it is deeper, or as deep and better.
bool line_before(const PVLine& a, const PVLine& b) { return a.depth > b.depth || (a.depth == b.depth && a.score > b.score); }

// Overwrites the shallowest, then worst, of the lines in use and keeps them sorted. Called
// with the line's root move made; the line is extended from the table.
void insert_pv_line(SearchContext* ctx, int depth, int score, const Move* moves) {
  PVLine* lines = ctx->pv_lines;
  const int n = multipv_count(ctx->engine);
  int chosen = 0;
  for (int k = 1; k < n; ++k)
    if (lines[k].depth < lines[chosen].depth || lines[k].score < lines[chosen].score) chosen = k;
  lines[chosen].score = score;
  lines[chosen].depth = depth;
  lines[chosen].bound = 0;
  std::memcpy(lines[chosen].moves, moves, sizeof lines[chosen].moves);
  extend_pv_line(ctx, lines[chosen].moves, 1);
  complete_mate_line(ctx, lines[chosen].moves, 1, score);
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int k = n - 1; k > 0; --k) {
      if (line_before(lines[k], lines[k - 1])) {
        std::swap(lines[k], lines[k - 1]);
        swapped = true;
      }
    }
  }
}

// A mate for the engine in at most the "mate" limit's number of moves.
bool mate_limit_reached(const Engine* engine, int score) {
  return score >= MATE_BOUND && mate_in_moves(score) <= engine->limits.mate;
}

void report_iteration(const SearchContext* ctx) {
  const SearchReport report = search_report(ctx, true);
  call_hook(ctx->engine->hooks, &SearchHooks::report_iteration, ctx->engine->hook_context, &report);
}

void report_stats(const SearchContext* ctx) {
  const SearchStats stats = total_stats(ctx);
  call_hook(ctx->engine->hooks, &SearchHooks::report_stats, ctx->engine->hook_context, &stats);
}

void report_best_move(const SearchContext* ctx, Move best, Move ponder) {
  call_hook(ctx->engine->hooks, &SearchHooks::report_best_move, ctx->engine->hook_context, &ctx->pos, best, ponder);
}

enum RootResult { ROOT_SEARCHED, ROOT_STOPPED, ROOT_MATE_LIMIT };

// Searches the root move m, already made, as move number i of iteration d. The first MultiPV
// moves get the full window; every later one must beat alpha, and a quiet one is reduced
// by its number. True when the move enters the PV lines with *score; a later move that
// does raises alpha.
bool search_root_move(SearchContext* ctx, Move m, int i, int d, int* alpha, int* score) {
  if (i <= multipv_count(ctx->engine)) {
    *score = -search_pv(-MATE_SCORE, -*alpha, 1, d - 1, ctx);
    return !search_stopped(ctx);
  }
  const bool quiet = !ctx->pos.in_check && !move_captured(m);
  *score = search_later_move(ctx, 0, d, quiet, i - 1, *alpha, -MATE_SCORE, MATE_SCORE);
  if (search_stopped(ctx) || *score <= *alpha) return false;
  *alpha = *score;
  return true;
}

// One iteration at depth d over the root moves in their order; each move's score becomes the
// nodes its subtree took. Ends early on a stop (the move is taken back) or on a mate limit met.
RootResult search_root_moves(SearchContext* ctx, int d, uint32_t* previous_nodes, ScoredMove** last_entered) {
  Engine* engine = ctx->engine;
  Position* pos = &ctx->pos;
  MoveList* root = &ctx->state.plies[0].moves;
  const int lines = multipv_count(engine);
  int alpha = -MATE_SCORE;
  RootResult result = ROOT_SEARCHED;
  int i = 0;
  for (ScoredMove* e = root->begin; e != root->end; ++e) {
    const Move m = e->move;
    ++i;
    if (d >= engine->info_depth) call_hook(engine->hooks, &SearchHooks::report_current_move, engine->hook_context, pos, i, m);
    ++ctx->stats.node_count;
    tt_prefetch(engine, key_after_hint(pos, m));
    make_move(pos, m);

    int score = 0;
    const bool entered = search_root_move(ctx, m, i, d, &alpha, &score);
    if (search_stopped(ctx)) {
      result = ROOT_STOPPED;
    } else {
      if (entered) {
        update_pv(m, 0, &ctx->state);
        insert_pv_line(ctx, d, score, ctx->state.plies[0].pv);
        *last_entered = e;
        if (engine->limits.mate && mate_limit_reached(engine, score)) result = ROOT_MATE_LIMIT;
      }
      if (i == lines) alpha = ctx->pv_lines[0].score;
    }
    if (result == ROOT_SEARCHED) {
      periodic_check(ctx);
      if (search_stopped(ctx)) result = ROOT_STOPPED;
    }
    unmake_move(pos);
    if (result != ROOT_SEARCHED) return result;
    e->score = int32_t(ctx->stats.node_count - *previous_nodes);
    *previous_nodes = ctx->stats.node_count;
  }
  return ROOT_SEARCHED;
}

}  // namespace

void clear_search_state(SearchContext* ctx) {
  std::memset(&ctx->state, 0, sizeof ctx->state);
  std::memset(&ctx->stats, 0, sizeof ctx->stats);
}

void init_search_context(SearchContext* ctx, Engine* engine) {
  ctx->engine = engine;
  clear_search_state(ctx);
  ctx->caches = EvalCaches{};
  ctx->pool = nullptr;
  ctx->helper_index = 0;
  ctx->stop_signal = nullptr;
  ctx->published_nodes = nullptr;
  ctx->published_tb_hits = nullptr;
  ctx->helper_of = nullptr;
  set_start_position(&ctx->pos);
}

int multipv_count(const Engine* engine) { return std::clamp(int(engine->multipv), 1, MAX_PV_LINES); }

SearchReport search_report(const SearchContext* ctx, bool at_root) {
  const Engine* engine = ctx->engine;
  return SearchReport{ctx->state.iteration, total_nodes(ctx), engine->limits.elapsed, tt_hashfull(engine),
                      multipv_count(engine),    ctx->pv_lines,     at_root ? &ctx->pos : nullptr, &ctx->stats,
                      total_tb_hits(ctx),       ctx->state.root_in_tables ? ctx->state.root_wdl : -1};
}

int search_root(SearchContext* ctx) {
  Engine* engine = ctx->engine;
  Position* pos = &ctx->pos;
  SearchState* state = &ctx->state;

  state->iteration = 0;
  std::memset(&ctx->stats, 0, sizeof ctx->stats);
  state->root_material[WHITE] = pos->material[WHITE];
  state->root_material[BLACK] = pos->material[BLACK];
  clear_pv_lines(ctx);
  if (!ctx->helper_index) engine->tt_seq = (engine->tt_seq + 1) & 15;  // a helper has the main thread's
  allocate_time(ctx);

  MoveList* root = &state->plies[0].moves;
  init_move_list(root, pos, state->move_stack);
  // The moves an interface named, those of them legal here; all moves when none is.
  if (engine->limits.search_moves_given) {
    ScoredMove legal_buffer[MAX_MOVES];
    for (int k = 0; k < engine->limits.search_move_count; ++k) {
      const Move m = engine->limits.search_moves[k];
      if (is_legal_move(pos, m, legal_buffer)) (root->end++)->move = m;
    }
    count_moves(root, root->begin);
  }
  if (root->count == 0) gen_legal_moves(root);
  // The first iteration runs in generation order (or the order the interface gave).
  for (ScoredMove* e = root->begin; e != root->end; ++e) e->score = 0;
  if (root->count == 0) return 0;
  // In the endgame tables only the moves that keep the tables' result are searched; the
  // helpers search the moves the main thread kept.
  if (!ctx->helper_index) syzygy_root(ctx, root);
  if (ctx->pool) start_helpers(ctx);

  const int depth_limit = engine->limits.depth <= 0 ? MAX_ITERATION : std::min(int(engine->limits.depth), MAX_ITERATION);
  Move best = 0, ponder = 0;  // from the last completed iteration
  uint32_t previous_nodes = 0;
  bool mate_limit_met = false;

  for (int d = 1; d <= depth_limit && !mate_limit_met; ++d) {
    if (helper_skips_depth(ctx->helper_index, d)) continue;
    state->iteration = d;
    if (search_stopped(ctx)) break;  // a request raised during the first iteration
    sort_root_moves(root);
    ScoredMove* last_entered = nullptr;
    const RootResult result = search_root_moves(ctx, d, &previous_nodes, &last_entered);
    if (result == ROOT_STOPPED) break;
    // Also a mate limit met ends an iteration: the lines as they stand are its result.
    update_elapsed(engine);
    best = ctx->pv_lines[0].moves[0];
    ponder = ctx->pv_lines[0].moves[1];
    if (last_entered) last_entered->score = LAST_PV_MOVE_SCORE;
    report_iteration(ctx);
    mate_limit_met = result == ROOT_MATE_LIMIT;
  }
  if (ctx->pool) stop_helpers(ctx);
  // A first iteration cut short by a stop: its best root move so far, each of them searched.
  if (!best && ctx->pv_lines[0].moves[0]) {
    update_elapsed(engine);
    best = ctx->pv_lines[0].moves[0];
    ponder = ctx->pv_lines[0].moves[1];
    report_iteration(ctx);
  }
  // The depth limit, or a stop: the statistics, then the last completed iteration's move. A
  // mate limit met gives its move at once, the statistics after it.
  if (!mate_limit_met) {
    update_elapsed(engine);
    report_stats(ctx);
  }
  report_best_move(ctx, best, ponder);
  if (mate_limit_met) report_stats(ctx);
  return 1;
}
