// The three hash tables as one set.
#include "search/tables.h"

#include <cstddef>

#include "engine/engine.h"
#include "engine/table_memory.h"
#include "eval/eval.h"
#include "search/context.h"
#include "search/threads.h"
#include "search/tt.h"

namespace {
// Sizes, clears and frees the hash tables by number, which picks a handle, a size field and the
// entry size here, so this order must match the TABLE_ constants. Resizing and clearing go on to
// the helpers' caches.
constexpr size_t ENTRY_SIZE[TABLE_COUNT] = {sizeof(TTBucket), sizeof(EvalCacheEntry), sizeof(PawnEntry)};
}  // namespace

TableHandle* table_handle(SearchContext* ctx, int table) {
  return table == TABLE_TT ? &ctx->engine->tt : table == TABLE_EVAL_CACHE ? &ctx->caches.eval_cache : &ctx->caches.pawn_cache;
}

int32_t* table_size_field(Engine* engine, int table) {
  // The transposition table's field is its handle's own size_mb; the caches' wanted sizes stand
  // apart from their handles.
  return table == TABLE_TT ? &engine->tt.size_mb : table == TABLE_EVAL_CACHE ? &engine->eval_cache_mb : &engine->pawn_cache_mb;
}

int table_size_wanted(int megabytes) { return megabytes < 1 ? 1 : megabytes > MAX_TABLE_MB ? MAX_TABLE_MB : megabytes; }

namespace {

int resize_one(SearchContext* ctx, int table, int megabytes) {
  TableHandle* handle = table_handle(ctx, table);
  int got = 0;
  // Each failure halves the size: 100 MB is followed by 50, 25, 12, 6, 3 and 1, then 0 ends the
  // loop with got still 0.
  for (int size = table_size_wanted(megabytes); size >= 1 && !got; size /= 2)
    if (table_allocate(handle, size, ENTRY_SIZE[table])) got = size;
  *table_size_field(ctx->engine, table) = handle->size_mb;
  return got;
}

// The helpers' own caches follow the main thread's.
template <typename F>
void for_each_helper(SearchContext* ctx, F f) {
  if (SearchPool* pool = ctx->pool)
    for (int k = 0; k < pool->count - 1; ++k) f(&pool->helpers[k]->ctx);
}

}  // namespace

int resize_table(SearchContext* ctx, int table, int megabytes) {
  const int got = resize_one(ctx, table, megabytes);
  // A helper that settles for less records it in its own engine copy, and the returned size is the
  // main thread's alone.
  if (table != TABLE_TT) for_each_helper(ctx, [&](SearchContext* helper) { resize_one(helper, table, megabytes); });
  return got;
}

void allocate_tables(SearchContext* ctx) {
  for (int table = 0; table < TABLE_COUNT; ++table) resize_table(ctx, table, *table_size_field(ctx->engine, table));
}

void clear_tables(SearchContext* ctx) {
  for (int table = 0; table < TABLE_COUNT; ++table) table_clear(table_handle(ctx, table));
  // Helpers hold copied handles to the shared transposition table, already cleared above.
  for_each_helper(ctx, [](SearchContext* helper) {
    table_clear(&helper->caches.eval_cache);
    table_clear(&helper->caches.pawn_cache);
  });
}

void free_tables(SearchContext* ctx) {
  set_search_threads(ctx, 1);  // the helpers' caches go with them
  // Only now, with no helper left to probe it, can the shared table go.
  for (int table = 0; table < TABLE_COUNT; ++table) table_free(table_handle(ctx, table));
}
