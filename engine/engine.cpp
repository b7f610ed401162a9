// Resetting and clearing the engine record.
#include "engine/engine.h"

#include <cstring>

#include "board/position.h"
#include "engine/options.h"
#include "platform/platform.h"

void clear_clocks(Engine* engine) {
  SearchLimits* l = &engine->limits;
  l->infinite = l->wtime = l->btime = l->winc = l->binc = l->movestogo = 0;
  l->start_time = 0;
  l->elapsed = l->budget = l->reserve = 0;
}

void clear_search(Engine* engine) {
  SearchLimits* l = &engine->limits;
  l->mate = l->depth = l->nodes = l->movetime = l->movetime_given = l->search_moves_given = l->search_move_count = 0;
  std::memset(&engine->state, 0, sizeof engine->state);
  std::memset(&engine->stats, 0, sizeof engine->stats);
  engine->pondering = 0;
  engine->idle = 1;
  if (engine->protocol == PROTOCOL_UCI) {
    clear_clocks(engine);
    l->clocks_given = 0;
  }
}

void seed_strength(Engine* engine) {
  engine->strength.random_state = uint64_t(tick_count()) * 0x9E3779B97F4A7C15ULL;
}

void engine_reset(Engine* engine) {
  clear_search(engine);
  engine->tt = engine->eval_cache = engine->pawn_cache = TableHandle{};
  reset_options(engine);  // the table sizes among them
  engine->tt_seq = 0;
  engine->protocol = PROTOCOL_NONE;
  engine->game_area = nullptr;
  seed_strength(engine);
  set_start_position(&engine->pos);
}
