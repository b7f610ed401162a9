// Resetting and clearing the shared record.
#include "engine/engine.h"

#include "engine/options.h"
#include "platform/platform.h"

void clear_clocks(Engine* engine) {
  SearchLimits* l = &engine->limits;
  l->infinite = false;
  l->wtime = l->btime = l->winc = l->binc = l->movestogo = 0;
  l->start_time = 0;
  l->elapsed = l->budget = l->reserve = 0;
}

void mark_search_running(Engine* engine) {
  engine->search_running = true;
  engine->stop_requested = false;
}

void mark_search_over(Engine* engine) {
  engine->search_running = false;
  engine->stop_requested = false;
}

void clear_limits(Engine* engine, bool clocks) {
  SearchLimits* l = &engine->limits;
  // A zero count is enough to empty the move list; the entries in search_moves stay.
  l->mate = l->depth = l->nodes = l->movetime = l->search_move_count = 0;
  l->movetime_given = l->search_moves_given = false;
  engine->pondering = false;
  mark_search_over(engine);
  if (clocks) {
    clear_clocks(engine);
    l->clocks_given = 0;
  }
}

void seed_strength(Engine* engine) {
  // The product wraps modulo 2^64, and since the multiplier is odd, different ticks give different
  // seeds; a tick of 0 gives seed 0.
  engine->strength.random_state = uint64_t(tick_count()) * 0x9E3779B97F4A7C15ULL;
}

void engine_reset(Engine* engine) {
  clear_limits(engine, false);
  // Must come before reset_options, which writes the default size into tt.size_mb; a fresh handle
  // assigned afterwards would overwrite it.
  engine->tt = TableHandle{};
  reset_options(engine);  // the table sizes among them
  engine->tt_seq = 0;
  seed_strength(engine);
}
