// The evaluation cache: one direct-mapped slot per position key, always replaced.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "eval/cache_table.h"
#include "eval/eval.h"
#include "search/tt.h"
#include "startup/engine.h"

void* allocate_cache_table(int megabytes, size_t entry_size, uint32_t* count) {
  if (megabytes < 1) return nullptr;
  const uint64_t entries = table_entries(uint64_t(megabytes), entry_size);
  // The count must fit the 32-bit fields and the byte size the address space.
  if (entries > UINT32_MAX || entries > SIZE_MAX / entry_size) return nullptr;
  *count = uint32_t(entries);
  // calloc hands out zeroed memory, which is the cleared state; touching every page
  // again would only cost time.
  return std::calloc(size_t(entries), entry_size);
}

int eval_cache_allocate(Engine* engine, int megabytes) {
  eval_cache_free(engine);
  engine->eval_cache_size_mb = megabytes;
  uint32_t count = 0;
  auto* table = static_cast<EvalCacheEntry*>(allocate_cache_table(megabytes, sizeof(EvalCacheEntry), &count));
  if (!table) return 0;
  engine->eval_cache = table;
  engine->eval_cache_count = count;
  engine->eval_cache_mask = count - 1;
  return 1;
}

void eval_cache_clear(Engine* engine) {
  if (engine->eval_cache)
    std::memset(engine->eval_cache, 0, size_t(engine->eval_cache_count) * sizeof(EvalCacheEntry));
  engine->eval_cache_used = 0;
}

void eval_cache_free(Engine* engine) {
  std::free(engine->eval_cache);
  engine->eval_cache = nullptr;
  engine->eval_cache_count = engine->eval_cache_mask = 0;
  engine->eval_cache_used = 0;
}

void eval_cache_store(Engine* engine, int score) {
  if (!engine->eval_cache) return;
  const uint64_t key = engine->pos.hash_key;
  EvalCacheEntry* slot = &engine->eval_cache[key & engine->eval_cache_mask];
  if (slot->key == 0 && key != 0) ++engine->eval_cache_used;
  slot->key = key;
  slot->score = score;
}
