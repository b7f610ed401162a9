// Static evaluation and its two caches: the evaluation cache and the pawn cache.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "engine/engine.h"
#include "engine/table_memory.h"

constexpr int MATE_SCORE = 30000;
constexpr int MATE_BOUND = 29936;  // beyond this a score is a mate score

// As the reports count them: a score from MATE_BOUND on announces a mate.
constexpr bool is_mate_score(int score) { return score >= MATE_BOUND || score <= -MATE_BOUND; }
constexpr int plies_to_mate(int score) { return MATE_SCORE - (score > 0 ? score : -score); }
// Moves to the mate, negative when the side to move is mated.
constexpr int mate_in_moves(int score) { return score > 0 ? (MATE_SCORE + 1 - score) / 2 : -((score + MATE_SCORE) / 2); }

// alignas keeps the entry 16 bytes on 32-bit x86 too, where a uint64_t member is 4-aligned.
struct alignas(8) EvalCacheEntry {
  uint64_t key;  // 0 in an empty slot
  int32_t score;  // from White's point of view
};
static_assert(sizeof(EvalCacheEntry) == 16);

// Masks of one pawn structure; no scores.
struct PawnEntry {
  uint64_t key;
  Bitboard open_files;
  Bitboard half_open[2];
  Bitboard passed[2];
  Bitboard weak[2];
};
static_assert(sizeof(PawnEntry) == 64);

// A searching thread's own two caches, allocated, cleared and freed with the table functions
// of engine/table_memory.h.
struct EvalCaches {
  TableHandle eval_cache;
  TableHandle pawn_cache;
};

// Score for the side to move; alpha and beta only decide the lazy exit. The calls and cache
// hits are counted in stats.
int evaluate(const Position* pos, EvalCaches* caches, SearchStats* stats, int alpha, int beta);

void eval_cache_store(const Position* pos, EvalCaches* caches, int score);
// Starts loading the slot of a key, so that the evaluation of that position finds it cached.
void eval_cache_prefetch(const EvalCaches* caches, uint64_t key);
// Null when there is no pawn cache.
const PawnEntry* pawn_probe(const Position* pos, EvalCaches* caches, SearchStats* stats);
