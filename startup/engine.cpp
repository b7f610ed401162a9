// Resetting and clearing the engine record.
#include "startup/engine.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"

// Prepares the engine record for use and manages the memory of its three hash tables. engine_reset
// stores the default sizes, which allocate_tables then hands to resize_table one table at a time,
// so the reset has to come first. clear_search also wipes the statistics, so read them before
// calling it. Outside UCI it leaves the clock fields as they are.
void clear_search(Engine* engine) {
  SearchLimits* l = &engine->limits;
  l->mate = l->depth = l->nodes = l->movetime = l->searchmoves = 0;
  std::memset(&engine->state, 0, sizeof engine->state);
  std::memset(&engine->stats, 0, sizeof engine->stats);
  engine->pondering = 0;
  engine->idle = 1;
  if (engine->protocol == PROTOCOL_UCI) {
    l->infinite = l->wtime = l->btime = l->winc = l->binc = l->movestogo = 0;
    l->start_time = 0;
    l->elapsed = l->budget = l->reserve = 0;
  }
}

void engine_reset(Engine* engine) {
  // Runs before protocol is set below: on a zeroed record it still reads PROTOCOL_NONE, so the
  // clock branch is skipped, and those fields are already 0.
  clear_search(engine);
  engine->tt_bucket_count = engine->tt_mask = 0;
  engine->tt_seq = engine->tt_used = 0;
  engine->tt_table = nullptr;
  engine->eval_cache_count = engine->eval_cache_mask = 0;
  engine->eval_cache_used = 0;
  engine->eval_cache = nullptr;
  engine->pawn_cache_count = engine->pawn_cache_mask = 0;
  engine->pawn_cache_used = 0;
  engine->pawn_cache = nullptr;
  engine->multipv = 1;
  engine->fen_version = 0;
  engine->protocol = PROTOCOL_NONE;
  engine->info_depth = 1;
  engine->debug_output = 0;
  engine->tt_size_mb = DEFAULT_TT_MB;
  engine->eval_cache_size_mb = DEFAULT_EVAL_CACHE_MB;
  engine->pawn_cache_size_mb = DEFAULT_PAWN_CACHE_MB;
  engine->game_area = nullptr;
  set_start_position(&engine->pos);
}

void debug_line(const Engine* engine, const char* text) {
  if (!engine->debug_output) return;
  // The text is an argument, not the format, so a percent sign in it prints as it stands.
  std::printf(engine->protocol == PROTOCOL_XBOARD ? "# %s\n" : "info string %s\n", text);
}

int resize_table(Engine* engine, int table, int megabytes) {
  static constexpr const char* NAMES[3] = {"Transposition table", "Evaluation cache", "Pawn cache"};
  using Allocate = int (*)(Engine*, int);
  // Indexed by HashTable, as is NAMES; both must keep the order of that enum.
  static constexpr Allocate ALLOCATE[3] = {tt_allocate, eval_cache_allocate, pawn_cache_allocate};
  const int wanted = megabytes < 1 ? 1 : megabytes > MAX_TABLE_MB ? MAX_TABLE_MB : megabytes;
  // A request for 100 tries 100, 50, 25, 12, 6, 3 and 1; halving 1 gives 0, which ends the loop.
  for (int size = wanted; size >= 1; size /= 2) {
    if (!ALLOCATE[table](engine, size)) continue;
    if (size != wanted) {
      char text[128];
      std::snprintf(text, sizeof text, "%s: %d MB not available, using %d MB", NAMES[table], wanted, size);
      debug_line(engine, text);
    }
    return 1;
  }
  return 0;
}

void allocate_tables(Engine* engine) {
  resize_table(engine, TABLE_TT, engine->tt_size_mb);
  resize_table(engine, TABLE_EVAL_CACHE, engine->eval_cache_size_mb);
  resize_table(engine, TABLE_PAWN_CACHE, engine->pawn_cache_size_mb);
}

void clear_tables(Engine* engine) {
  tt_clear(engine);
  eval_cache_clear(engine);
  pawn_cache_clear(engine);
}

void free_tables(Engine* engine) {
  tt_free(engine);
  eval_cache_free(engine);
  pawn_cache_free(engine);
}
