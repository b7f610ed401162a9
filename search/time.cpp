// Time management and interruption. The search interrupts itself: every 4096 nodes and
// after every root move it checks the clock and the input.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/engine.h"
#include "search/context.h"
#include "platform/platform.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/tree.h"

namespace {

constexpr int DEFAULT_MOVES_TO_GO = 30;
constexpr int32_t NO_TIME_LIMIT = INT32_MAX;
constexpr int64_t MOVETIME_MARGIN_MS = 20;
// Below this much on the clock the first iteration's move is played: a process that shares
// its core can be off it for tens of milliseconds at any moment.
constexpr int64_t TINY_CLOCK_MS = 200;

// Kept off the clock for the interface, for the nodes between two clock tests and for time
// off the processor: 10 ms, and a tenth of the clock up to one second, so that the share
// kept grows as the clock shrinks.
int64_t clock_margin(int64_t time) { return 10 + std::min<int64_t>(time, 1000) / 10; }

// What a move costs beyond its budget, measured on a core shared with a pondering opponent
// and the interface (up to 80 ms, mostly under 40): kept back for each move to go that its
// increment does not pay for, and once more for the move in hand.
constexpr int64_t MOVE_LAG_MS = 25, LAST_MOVE_LAG_MS = 50;
int64_t lag_reserve(int64_t moves, int64_t increment) {
  return moves * std::max<int64_t>(MOVE_LAG_MS - increment, 0) + LAST_MOVE_LAG_MS;
}

// Every 4096 nodes, a millisecond or two: a short budget is not overrun on a loaded machine,
// and an opponent's move that arrives while pondering is seen almost as it comes (its
// arrival starts the engine's own clock under xboard). Both tests cost next to nothing.
constexpr uint32_t CHECK_INTERVAL_MASK = 0xFFF;
constexpr int PROGRESS_INTERVAL_SHIFT = 21;  // every 2097152 nodes

int32_t clamp_budget(int64_t ms) { return int32_t(std::clamp<int64_t>(ms, 0, NO_TIME_LIMIT - 1)); }

}  // namespace

void allocate_time(SearchContext* ctx) {
  Engine* engine = ctx->engine;
  SearchLimits* l = &engine->limits;
  l->start_time = tick_count();
  if (l->infinite) return;
  const int64_t n = l->movestogo > 0 ? int64_t(l->movestogo) + 1 : DEFAULT_MOVES_TO_GO;
  const int side = ctx->pos.side;
  const int64_t time = side == BLACK ? l->btime : l->wtime, increment = side == BLACK ? l->binc : l->winc;
  const int64_t usable = time - lag_reserve(l->movestogo > 0 ? l->movestogo : DEFAULT_MOVES_TO_GO, increment);
  const int64_t budget = std::max<int64_t>(usable, 0) / n + increment / 2;
  l->budget = clamp_budget(budget);
  l->reserve = clamp_budget(budget / 4 + increment / 4);
  const int64_t overhead = engine->move_overhead;
  if (l->movetime > 0 || l->movetime_given) {
    // A fixed time per move, less a little for the interface.
    const int64_t movetime = std::max<int64_t>(l->movetime, 0);
    l->budget = clamp_budget(movetime - std::min<int64_t>(MOVETIME_MARGIN_MS, movetime / 4) - overhead);
  } else if (time == 0 && !(l->clocks_given & (1 << side))) {
    // No clock for the side to move: the other limits or "stop" end the search.
    l->budget = NO_TIME_LIMIT;
  } else if (time - overhead < TINY_CLOCK_MS) {
    l->budget = 0;
  } else {
    // Never plan beyond what the clock holds, also with a large increment or one move to go.
    l->budget = clamp_budget(std::min(budget, usable - clock_margin(time)) - overhead);
  }
  call_hook(engine->hooks, &SearchHooks::report_allocation, engine->hook_context, l);
}

void update_elapsed(Engine* engine) {
  engine->limits.elapsed = int32_t(tick_count() - engine->limits.start_time);
}

void check_time(Engine* engine) {
  const SearchLimits* l = &engine->limits;
  update_elapsed(engine);
  // A budget of 0 asks for the first iteration's move: at once, whatever the millisecond.
  if (!engine->pondering && !l->infinite && (l->elapsed > l->budget || l->budget == 0)) engine->stop_requested = true;
}

// Past FIRST_ITERATION_NODES, a first iteration that grows wild (a position full of captures) is stopped
// as soon as its first root move has a score: the move played is always a searched one.
bool search_stopped(const SearchContext* ctx) {
  if (!ctx->engine->stop_requested) return false;
  if (ctx->state.iteration > 1) return true;
  return ctx->pv_lines[0].moves[0] && ctx->stats.node_count >= FIRST_ITERATION_NODES;
}


bool move_stack_has_room(const SearchContext* ctx, int ply) {
  const SearchState* state = &ctx->state;
  return state->plies[ply - 1].moves.end + MAX_MOVES <= state->move_stack + MOVE_STACK_SIZE;
}

void periodic_check(SearchContext* ctx) {
  if (ctx->stop_signal) {
    helper_check(ctx);  // a helper: the main thread keeps the clock and the input
    return;
  }
  Engine* engine = ctx->engine;
  check_time(engine);
  // Every thread's nodes count against the node limit.
  if (ctx->pool && engine->limits.nodes > 0 && total_nodes(ctx) >= uint32_t(engine->limits.nodes)) engine->stop_requested = true;
  const SearchHooks* hooks = engine->hooks;
  if (engine->stop_requested || !hooks) return;
  const uint32_t nodes = total_nodes(ctx);
  call_hook(hooks, &SearchHooks::poll_input, engine->hook_context);
  // Moves that quiescence counts but prunes enter no node, so an exact multiple can be
  // passed over: the report comes at the first check past it.
  const uint32_t intervals = nodes >> PROGRESS_INTERVAL_SHIFT;
  if (!engine->stop_requested && intervals > ctx->state.progress_intervals && hooks->report_progress) {
    ctx->state.progress_intervals = intervals;
    const SearchReport report = search_report(ctx, false);
    hooks->report_progress(engine->hook_context, &report);
  }
}

bool node_interrupted(SearchContext* ctx) {
  Engine* engine = ctx->engine;
  const uint32_t nodes = ctx->stats.node_count;
  if (engine->limits.nodes > 0 && nodes >= uint32_t(engine->limits.nodes)) engine->stop_requested = true;
  if (!engine->stop_requested && (nodes & CHECK_INTERVAL_MASK) == 0) periodic_check(ctx);
  return search_stopped(ctx);
}

void ponder_hit_at(Engine* engine, uint32_t tick) {
  SearchLimits* l = &engine->limits;
  engine->pondering = false;
  if (l->budget != NO_TIME_LIMIT) l->budget = clamp_budget(int64_t(l->budget) + int32_t(tick - l->start_time));
}

