// The three hash tables as one set.
#include "search/tables.h"

#include "engine/engine.h"
#include "eval/eval.h"
#include "search/tt.h"

int table_size_wanted(int megabytes) { return megabytes < 1 ? 1 : megabytes > MAX_TABLE_MB ? MAX_TABLE_MB : megabytes; }

int resize_table(Engine* engine, int table, int megabytes) {
  using Allocate = int (*)(Engine*, int);
  static constexpr Allocate ALLOCATE[3] = {tt_allocate, eval_cache_allocate, pawn_cache_allocate};
  for (int size = table_size_wanted(megabytes); size >= 1; size /= 2)
    if (ALLOCATE[table](engine, size)) return size;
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
