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

// The entry of the current position, or null; an empty slot with key 0 matches key 0 too.
const TTEntry* find_entry(const Engine* engine, uint64_t key) {
  if (!engine->tt.memory) return nullptr;
  for (const TTEntry& e : table_slot<TTBucket>(engine->tt, key)->entries)
    if (e.key == key) return &e;
  return nullptr;
}

}  // namespace

int tt_probe(SearchContext* ctx, int ply, int depth, int* alpha, int beta) {
  MoveList* list = &ctx->state.plies[ply].moves;
  list->hash_move = 0;
  const TTEntry* e = find_entry(ctx->engine, ctx->pos.hash_key);
  if (!e) return 0;
  const uint64_t data = e->data;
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
  const TTEntry* e = find_entry(ctx->engine, ctx->pos.hash_key);
  return e ? tt_move(e->data) : 0;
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
  const auto write = [&](TTEntry* e) {
    e->data = tt_data(flag, depth, seq, move ? move : tt_move(e->data), stored);
  };

  // Empty slots come last, so a position already in the bucket is met before any of them.
  for (int i = 0; i < TT_BUCKET_ENTRIES; ++i) {
    TTEntry* e = &entries[i];
    if (tt_flag(e->data) == TT_EMPTY) {
      ++engine->tt.used;
      e->key = key;
    }
    if (e->key == key) {
      write(e);
      return;
    }
  }

  // Full bucket: prefer the shallowest entry of an earlier search, then the shallowest of all.
  TTEntry* victim = nullptr;
  for (int i = 0; i < TT_BUCKET_ENTRIES; ++i) {
    const uint64_t data = entries[i].data;
    if (tt_seq_of(data) == seq || tt_depth(data) >= AGED_REPLACE_DEPTH) continue;
    if (!victim || tt_depth(data) < tt_depth(victim->data)) victim = &entries[i];
  }
  if (!victim) {
    victim = &entries[0];
    for (int i = 1; i < TT_BUCKET_ENTRIES; ++i)
      if (tt_depth(entries[i].data) < tt_depth(victim->data)) victim = &entries[i];
  }
  victim->key = key;
  write(victim);
}

double tt_hashfull(const Engine* engine) {
  if (!engine->tt.memory || engine->tt.count == 0) return 0;
  return double(engine->tt.used) * PER_MILLE_PER_BUCKET / double(engine->tt.count);
}
