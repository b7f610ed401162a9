// Resetting and clearing the engine record.
#include "engine/engine.h"

#include <cstring>

#include "board/position.h"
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
  engine->tt.size_mb = DEFAULT_TT_MB;
  engine->eval_cache.size_mb = DEFAULT_EVAL_CACHE_MB;
  engine->pawn_cache.size_mb = DEFAULT_PAWN_CACHE_MB;
  engine->tt_seq = 0;
  engine->multipv = DEFAULT_MULTIPV;
  engine->fen_version = engine->fen_version_option = 0;
  engine->protocol = PROTOCOL_NONE;
  engine->info_depth = DEFAULT_INFO_DEPTH;
  engine->debug_output = 0;
  engine->move_overhead = 0;
  engine->game_area = nullptr;
  engine->strength.limit = 0;
  engine->strength.elo = DEFAULT_ELO;
  seed_strength(engine);
  set_start_position(&engine->pos);
}
