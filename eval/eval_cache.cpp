// The evaluation cache: one direct-mapped slot per position key, always replaced.
#include <cstdint>
#include <cstring>

#include "engine/engine.h"
#include "engine/table_memory.h"
#include "eval/eval.h"

int eval_cache_allocate(Engine* engine, int megabytes) {
  eval_cache_free(engine);
  engine->eval_cache_size_mb = megabytes;
  uint32_t count = 0;
  auto* table = static_cast<EvalCacheEntry*>(table_allocate(megabytes, sizeof(EvalCacheEntry), &count));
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
  table_release(engine->eval_cache);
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
