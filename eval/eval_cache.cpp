// The evaluation cache: one direct-mapped slot per position key, always replaced.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "eval/eval.h"
#include "search/tt.h"
#include "startup/engine.h"

int eval_cache_allocate(Engine* engine, int megabytes) {
  eval_cache_free(engine);
  engine->eval_cache_size_mb = megabytes;
  if (megabytes < 1) return 0;
  const uint64_t count = table_entries(uint64_t(megabytes), sizeof(EvalCacheEntry));
  // The count must fit the 32-bit fields and the byte size the address space.
  if (count > UINT32_MAX || count > SIZE_MAX / sizeof(EvalCacheEntry)) return 0;
  // calloc hands out zeroed memory, which is the cleared state; touching every page
  // again would only cost time.
  auto* table = static_cast<EvalCacheEntry*>(std::calloc(size_t(count), sizeof(EvalCacheEntry)));
  if (!table) return 0;
  engine->eval_cache = table;
  engine->eval_cache_count = uint32_t(count);
  engine->eval_cache_mask = uint32_t(count - 1);
  engine->eval_cache_used = 0;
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
