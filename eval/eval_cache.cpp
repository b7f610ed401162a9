// The evaluation cache: one direct-mapped slot per position key, always replaced.
#include <cstdint>

#include "engine/engine.h"
#include "engine/table_memory.h"
#include "eval/eval.h"

// Keeps White's-view scores for evaluate, which matches the whole key and negates for Black;
// without memory, both functions do nothing.
void eval_cache_store(const Position* pos, EvalCaches* caches, int score) {
  if (!caches->eval_cache.memory) return;
  const uint64_t key = pos->hash_key;
  EvalCacheEntry* slot = table_slot<EvalCacheEntry>(caches->eval_cache, key);
  // A slot holding key 0 still looks empty, so counting it would raise used again at each store.
  if (slot->key == 0 && key != 0) ++caches->eval_cache.used;
  // Without this, table_clear would skip its memset and leave old scores.
  caches->eval_cache.written = true;
  slot->key = key;
  slot->score = score;
}

void eval_cache_prefetch(const EvalCaches* caches, uint64_t key) {
  if (caches->eval_cache.memory) __builtin_prefetch(table_slot<EvalCacheEntry>(caches->eval_cache, key));
}
