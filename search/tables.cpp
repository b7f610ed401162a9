// The three hash tables as one set.
#include "search/tables.h"

#include <cstddef>

#include "engine/engine.h"
#include "engine/table_memory.h"
#include "eval/eval.h"
#include "search/tt.h"

namespace {
// Indexed by HashTable, so the sizes must stand in the order of its values.
constexpr size_t ENTRY_SIZE[TABLE_COUNT] = {sizeof(TTBucket), sizeof(EvalCacheEntry), sizeof(PawnEntry)};
}  // namespace

TableHandle* table_handle(Engine* engine, int table) {
  // Any number but the first two gives the pawn cache; an index out of range is not caught here.
  return table == TABLE_TT ? &engine->tt : table == TABLE_EVAL_CACHE ? &engine->eval_cache : &engine->pawn_cache;
}

int table_size_wanted(int megabytes) { return megabytes < 1 ? 1 : megabytes > MAX_TABLE_MB ? MAX_TABLE_MB : megabytes; }

int resize_table(Engine* engine, int table, int megabytes) {
  // Integer halving: a request for 100 tries 100, 50, 25, 12, 6, 3 and 1, then reaches 0 and ends
  // the loop.
  for (int size = table_size_wanted(megabytes); size >= 1; size /= 2)
    if (table_allocate(table_handle(engine, table), size, ENTRY_SIZE[table])) return size;
  return 0;
}

void allocate_tables(Engine* engine) {
  // A handle whose size_mb is still 0 asks for 1 MB, since resize_table clamps it.
  for (int table = 0; table < TABLE_COUNT; ++table) resize_table(engine, table, table_handle(engine, table)->size_mb);
}

void clear_tables(Engine* engine) {
  for (int table = 0; table < TABLE_COUNT; ++table) table_clear(table_handle(engine, table));
}

void free_tables(Engine* engine) {
  for (int table = 0; table < TABLE_COUNT; ++table) table_free(table_handle(engine, table));
}
