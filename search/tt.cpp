// The transposition table: four-entry buckets indexed by the low bits of the position key.
#include "search/tt.h"

#include <cstdint>

#include "board/keys.h"
#include "engine/engine.h"
#include "search/context.h"
#include "engine/table_memory.h"

namespace {

// An upper bound at most this much deeper than asked still says a null move would fail.
constexpr int AVOID_NULL_DEPTH_MARGIN = 3;
// Entries of earlier searches this deep or deeper are not the first to be replaced.
constexpr int AGED_REPLACE_DEPTH = 64;
constexpr double PER_MILLE_PER_BUCKET = 1000.0 / TT_BUCKET_ENTRIES;

// Mate scores are kept relative to the node that stores them, so they stay true at any ply.
int to_table(int value, int ply) {
  if (value > MATE_BOUND) return value + (ply - 1);
  if (value < -MATE_BOUND) return value - (ply - 1);
  return value;
}

int from_table(int value, int ply) {
  if (value > MATE_BOUND) return value - (ply - 1);
  if (value < -MATE_BOUND) return value + (ply - 1);
  return value;
}

// Threads share the table without locks: each word is read and written whole, as a relaxed
// atomic, and a key may meet another write's data (search/threads.cpp says why that is safe).
uint64_t load_word(const uint64_t* word) { return __atomic_load_n(word, __ATOMIC_RELAXED); }
void store_word(uint64_t* word, uint64_t value) { __atomic_store_n(word, value, __ATOMIC_RELAXED); }

// The data word of the current position's entry, or false; an empty slot with key 0 matches
// key 0 too.
bool find_entry(const Engine* engine, uint64_t key, uint64_t* data) {
  if (!engine->tt.memory) return false;
  for (const TTEntry& e : table_slot<TTBucket>(engine->tt, key)->entries) {
    if (load_word(&e.key) == key) {
      *data = load_word(&e.data);
      return true;
    }
  }
  return false;
}

}  // namespace

int tt_probe(SearchContext* ctx, int ply, int depth, int* alpha, int beta) {
  MoveList* list = &ctx->state.plies[ply].moves;
  list->hash_move = 0;
  uint64_t data;
  if (!find_entry(ctx->engine, ctx->pos.hash_key, &data)) return 0;
  list->hash_move = tt_move(data);
  const int flag = tt_flag(data);
  if (flag == TT_EMPTY) return 0;
  int v = tt_value(data);
  // A shallow-enough fail-low that stays below beta says a null move would not cut either.
  const int hint =
      flag == TT_UPPER && tt_depth(data) - AVOID_NULL_DEPTH_MARGIN <= depth && v < beta ? TT_AVOID_NULL : 0;
  if (tt_depth(data) < depth) return hint;
  v = from_table(v, ply);
  switch (flag) {
    case TT_EXACT:
      *alpha = v;
      return TT_EXACT;
    case TT_UPPER:
      return v <= *alpha ? TT_UPPER : hint;
    case TT_LOWER:
      return v >= beta ? TT_LOWER : hint;
    default:
      return hint;
  }
}

Move tt_probe_move(const SearchContext* ctx) {
  uint64_t data;
  return find_entry(ctx->engine, ctx->pos.hash_key, &data) ? tt_move(data) : 0;
}

void tt_prefetch(const Engine* engine, uint64_t key) {
  if (engine->tt.memory) __builtin_prefetch(table_slot<TTBucket>(engine->tt, key));
}

void prefetch_child(const SearchContext* ctx, Move m) {
  const uint64_t key = key_after_hint(&ctx->pos, m);
  tt_prefetch(ctx->engine, key);
  eval_cache_prefetch(&ctx->caches, key);
}

void tt_store(SearchContext* ctx, int ply, int depth, int flag, int value, Move move) {
  Engine* engine = ctx->engine;
  if (!engine->tt.memory) return;
  const uint64_t key = ctx->pos.hash_key;
  TTEntry* entries = table_slot<TTBucket>(engine->tt, key)->entries;
  const int seq = engine->tt_seq & int(TT_SEQ_MASK);
  const int stored = to_table(value, ply);
  engine->tt.written = true;
  // A fail-low knows no best move: the slot keeps whatever move it had.
  const auto write = [&](TTEntry* e, uint64_t old) {
    store_word(&e->data, tt_data(flag, depth, seq, move ? move : tt_move(old), stored));
  };

  // Empty slots come last, so a position already in the bucket is met before any of them.
  for (int i = 0; i < TT_BUCKET_ENTRIES; ++i) {
    TTEntry* e = &entries[i];
    const uint64_t data = load_word(&e->data);
    uint64_t held = load_word(&e->key);
    if (tt_flag(data) == TT_EMPTY) {
      ++engine->tt.used;
      store_word(&e->key, key);
      held = key;
    }
    if (held == key) {
      write(e, data);
      return;
    }
  }

  // Full bucket: prefer the shallowest entry of an earlier search, then the shallowest of all.
  uint64_t datas[TT_BUCKET_ENTRIES];
  for (int i = 0; i < TT_BUCKET_ENTRIES; ++i) datas[i] = load_word(&entries[i].data);
  int victim = -1;
  for (int i = 0; i < TT_BUCKET_ENTRIES; ++i) {
    const uint64_t data = datas[i];
    if (tt_seq_of(data) == seq || tt_depth(data) >= AGED_REPLACE_DEPTH) continue;
    if (victim < 0 || tt_depth(data) < tt_depth(datas[victim])) victim = i;
  }
  if (victim < 0) {
    victim = 0;
    for (int i = 1; i < TT_BUCKET_ENTRIES; ++i)
      if (tt_depth(datas[i]) < tt_depth(datas[victim])) victim = i;
  }
  store_word(&entries[victim].key, key);
  write(&entries[victim], datas[victim]);
}

double tt_hashfull(const Engine* engine) {
  if (!engine->tt.memory || engine->tt.count == 0) return 0;
  return double(engine->tt.used) * PER_MILLE_PER_BUCKET / double(engine->tt.count);
}
