// The evaluation cache: one direct-mapped slot per position key, always replaced.
#include <cstdint>

#include "engine/engine.h"
#include "engine/table_memory.h"
#include "eval/eval.h"

// Keeps evaluate's scores from White's point of view under the full position key; evaluate flips
// the sign for Black after a hit.
void eval_cache_store(Engine* engine, int score) {
  if (!engine->eval_cache.memory) return;
  const uint64_t key = engine->pos.hash_key;
  EvalCacheEntry* slot = table_slot<EvalCacheEntry>(engine->eval_cache, key);
  // Key 0 marks an empty slot, so replacing another position's entry leaves the count unchanged.
  if (slot->key == 0 && key != 0) ++engine->eval_cache.used;
  engine->eval_cache.written = 1;
  slot->key = key;
  slot->score = score;
}

// Takes the key separately, so it need not be the current position's.
void eval_cache_prefetch(const Engine* engine, uint64_t key) {
  if (engine->eval_cache.memory) __builtin_prefetch(table_slot<EvalCacheEntry>(engine->eval_cache, key));
}
