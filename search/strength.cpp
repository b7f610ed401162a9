// Playing at a set strength. The ordinary search runs inside, with a few exact candidate
// lines and a node target by Elo: a smaller tree misses the deeper tactics as a weaker
// player does, yet still sees a hanging queen or a mate in one, which a shallow search
// finds first. Among the candidates the move is then picked with a random bonus for each,
// so that a plausible second-best move is sometimes played and games differ, but never a
// move that loses more than the largest bonus. This driver sits above the search: the
// inner search reports to it, and the front end hears of the move once the time a full
// search would take has passed.
#include "search/strength.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "search/context.h"
#include "eval/eval.h"
#include "platform/platform.h"
#include "search/search.h"
#include "search/tree.h"

namespace {

// A level is a point on a raw scale of strength: a node target that doubles every so many
// points, and a spread and a loss bound that shrink as the raw strength grows.
struct Point {
  double x, y;
};
constexpr Point NODE_TARGETS[] = {{0, 5}, {200, 10}, {400, 20},    {600, 60},      {800, 300},     {1000, 1500},  {1200, 6000},
                                  {1400, 25000}, {1600, 100000}, {1800, 400000}, {2000, 1600000}};

// The setting's raw strength, linear in between: from games against the rating ladder at
// 10 s + 0.1 s on an otherwise idle machine (tools/levels/data), where from raw 1385 to 1880
// the rating climbs about 1.25 points for each raw point. From about 1900 up the clock ends
// the search before the node target does, so the top is what a search of a full move's time
// with four candidate lines plays. The anchors play by the clock and the levels by their
// node targets, so on a busier machine the levels measure higher.
constexpr Point CALIBRATION[] = {{MIN_ELO, 130}, {1000, 840}, {1400, 1555}, {1600, 1730}, {MAX_ELO, 2000}};

constexpr int CANDIDATE_LINES = 4;
// The largest random bonus in centipawns, from raw strength 600 to 1800 and beyond in
// proportion, at most 4 pawns. No move worse than the best by more than this is ever played.
constexpr int SPREAD_WEAK = 250, SPREAD_STRONG = 20, SPREAD_CAP = 400;
// A hard node limit well past the target ends an iteration that grows wild; that iteration
// is not used, the last completed one is.
constexpr uint32_t HARD_LIMIT_FACTOR = 8, HARD_LIMIT_FLOOR = 50000;

// splitmix64: one multiply-xorshift step per draw, any seed will do.
uint64_t next_random(uint64_t* state) {
  uint64_t z = (*state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Linear in the raw strength: at_weak at 600, at_strong at 1800, kept within 0 .. cap.
int by_weakness(int raw, int at_weak, int at_strong, int cap) {
  return std::clamp(at_strong + (1800 - raw) * (at_weak - at_strong) / 1200, 0, cap);
}

// Through the table's points, clamped to its ends: linear, or geometric in y.
template <int N>
double interpolate(const Point (&points)[N], double x, bool geometric) {
  if (x <= points[0].x) return points[0].y;
  for (int k = 1; k < N; ++k) {
    if (x > points[k].x) continue;
    const Point &a = points[k - 1], &b = points[k];
    const double t = (x - a.x) / (b.x - a.x);
    return geometric ? a.y * std::pow(b.y / a.y, t) : a.y + t * (b.y - a.y);
  }
  return points[N - 1].y;
}

// What the weaker search changes in the shared record for its inner search: the front end's
// hooks (which it forwards to), the lines searched and the node limit. Saved before, put back
// after.
struct OuterSettings {
  const SearchHooks* hooks;
  void* hook_context;
  int32_t multipv;
  int32_t nodes;
};

OuterSettings save_outer(const Engine* engine) {
  return OuterSettings{engine->hooks, engine->hook_context, engine->multipv, engine->limits.nodes};
}

void restore_outer(Engine* engine, const OuterSettings& outer) {
  engine->hooks = outer.hooks;
  engine->hook_context = outer.hook_context;
  engine->multipv = outer.multipv;
  engine->limits.nodes = outer.nodes;
}

// The weaker search's own record: the settings it put aside, and what the inner search
// reported.
struct WeakerSearch {
  Engine* engine;
  OuterSettings outer;
  uint32_t node_target;
  bool level_stop;  // the stop request came from the level's node target
  Move best, ponder;
  int32_t line_count;
  PVLine lines[MAX_PV_LINES];  // the last completed iteration's lines
};

// After each completed iteration: its lines are the candidates; past the node target the
// search stops. A stop already requested (a command, the clock) is not the level's: it must
// end the whole search, not just the tree.
void keep_iteration(void* context, const SearchReport* report) {
  WeakerSearch* s = static_cast<WeakerSearch*>(context);
  s->line_count = report->line_count;
  std::memcpy(s->lines, report->lines, sizeof(PVLine) * size_t(s->line_count));
  if (!s->engine->stop_requested && report->nodes >= s->node_target) {
    s->level_stop = true;
    s->engine->stop_requested = true;
  }
}

void keep_best_move(void* context, const Position*, Move best, Move ponder) {
  WeakerSearch* s = static_cast<WeakerSearch*>(context);
  s->best = best;
  s->ponder = ponder;
}

void forward_progress(void* context, const SearchReport* report) {
  const WeakerSearch* s = static_cast<const WeakerSearch*>(context);
  call_hook(s->outer.hooks, &SearchHooks::report_progress, s->outer.hook_context, report);
}

void forward_allocation(void* context, const SearchLimits* limits) {
  const WeakerSearch* s = static_cast<const WeakerSearch*>(context);
  call_hook(s->outer.hooks, &SearchHooks::report_allocation, s->outer.hook_context, limits);
}

void forward_poll(void* context) {
  const WeakerSearch* s = static_cast<const WeakerSearch*>(context);
  call_hook(s->outer.hooks, &SearchHooks::poll_input, s->outer.hook_context);
}

constexpr SearchHooks INNER_HOOKS = {nullptr, keep_iteration, forward_progress, keep_best_move,
                                     nullptr, forward_allocation, forward_poll};

// The search ended early on its node target: it goes on reading input until the budget a
// full search would use is spent, so that "stop", "isready" and "ponderhit" act as usual.
void wait_out_budget(WeakerSearch* s) {
  Engine* engine = s->engine;
  const SearchLimits* l = &engine->limits;
  while (!engine->stop_requested) {
    update_elapsed(engine);
    if (!engine->pondering && !l->infinite && l->elapsed > l->budget) {
      engine->stop_requested = true;  // as the clock test would
      break;
    }
    forward_poll(s);
    if (!engine->stop_requested) sleep_ms(1);
  }
}

// The candidates of the last completed iteration: its lines of the best line's depth.
int candidate_count(const WeakerSearch* s) {
  int n = 0;
  while (n < s->line_count && s->lines[n].moves[0] && s->lines[n].depth == s->lines[0].depth) ++n;
  return n;
}

// The move played: a line drawn among the candidates goes first, in the weaker search's lines
// and in the context's, so that the reports show the move that is played.
void pick_candidate(SearchContext* ctx, WeakerSearch* s, const StrengthLevel& level) {
  const int count = candidate_count(s);
  if (!s->best || count == 0) return;
  const int k = choose_line(s->lines, count, level, &ctx->engine->strength.random_state);
  std::rotate(s->lines, s->lines + k, s->lines + k + 1);
  std::memcpy(ctx->pv_lines, s->lines, sizeof(PVLine) * size_t(s->line_count));
  s->best = s->lines[0].moves[0];
  s->ponder = s->lines[0].moves[1];
}

}  // namespace

StrengthLevel strength_level(int elo) {
  const double raw = interpolate(CALIBRATION, std::clamp(elo, MIN_ELO, MAX_ELO), false);
  StrengthLevel level;
  level.nodes = uint32_t(interpolate(NODE_TARGETS, raw, true));
  level.lines = CANDIDATE_LINES;
  level.spread = by_weakness(int(raw), SPREAD_WEAK, SPREAD_STRONG, SPREAD_CAP);
  return level;
}

int choose_line(const PVLine* lines, int count, const StrengthLevel& level, uint64_t* random_state) {
  if (count <= 1 || lines[0].score >= MATE_BOUND) return 0;
  int chosen = 0;
  int64_t best_value = INT64_MIN;
  for (int k = 0; k < count; ++k) {
    const int64_t bonus = int64_t(next_random(random_state) % uint64_t(level.spread + 1));
    if (lines[k].score + bonus > best_value) {
      best_value = lines[k].score + bonus;
      chosen = k;
    }
  }
  return chosen;
}

int search_at_strength(SearchContext* ctx) {
  Engine* engine = ctx->engine;
  SearchLimits* l = &engine->limits;
  const StrengthLevel level = strength_level(engine->strength.elo);
  // A search to a depth, a node count or a mate is a question asked of the engine, not a
  // game move: it is answered when done, as at full strength.
  const bool asked_limit = l->depth || l->nodes || l->mate;

  WeakerSearch weaker{};
  WeakerSearch* s = &weaker;
  s->engine = engine;
  s->outer = save_outer(engine);
  s->node_target = level.nodes;
  engine->multipv = std::max(level.lines, multipv_count(engine));
  const uint32_t hard_limit = std::max(level.nodes * HARD_LIMIT_FACTOR, HARD_LIMIT_FLOOR);
  if (!l->nodes || uint32_t(l->nodes) > hard_limit) l->nodes = int32_t(hard_limit);
  engine->hooks = &INNER_HOOKS;
  engine->hook_context = s;
  // The levels were measured on one thread: the helpers wait this search out.
  SearchPool* pool = ctx->pool;
  ctx->pool = nullptr;
  const int searched = search_root(ctx);
  ctx->pool = pool;
  restore_outer(engine, s->outer);
  if (!searched) return 0;

  pick_candidate(ctx, s, level);
  const Move best = s->best, ponder = s->ponder;
  if (s->level_stop) {
    engine->stop_requested = false;  // the level's stop, not the front end's: the search goes on
    if (!asked_limit) wait_out_budget(s);
  }

  const SearchHooks* hooks = engine->hooks;
  update_elapsed(engine);
  if (best) {
    const SearchReport report = search_report(ctx, true);
    call_hook(hooks, &SearchHooks::report_iteration, engine->hook_context, &report);
  }
  call_hook(hooks, &SearchHooks::report_stats, engine->hook_context, &ctx->stats);
  call_hook(hooks, &SearchHooks::report_best_move, engine->hook_context, &ctx->pos, best, ponder);
  return 1;
}

int run_search(SearchContext* ctx) {
  return ctx->engine->strength.limit ? search_at_strength(ctx) : search_root(ctx);
}
