// The transposition table: 64-byte buckets of four 16-byte entries. Its size follows the rule
// all three hash tables share, table_entries in engine/table_memory.h.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "eval/eval.h"

struct Engine;
struct SearchContext;

// Data word: flag 0-2, depth 3-9, seq 10-13, move 14-45, value + TT_VALUE_OFFSET in 46-63.
struct TTEntry {
  uint64_t key;  // 0 in a cleared entry
  uint64_t data;
};
static_assert(sizeof(TTEntry) == 16);

constexpr int TT_BUCKET_ENTRIES = 4;

struct alignas(64) TTBucket {
  TTEntry entries[TT_BUCKET_ENTRIES];
};
static_assert(sizeof(TTBucket) == 64);

enum TTFlag : int { TT_EMPTY = 0, TT_EXACT = 1, TT_UPPER = 2, TT_LOWER = 4 };
// tt_probe result beyond the flags: no cut, but the null move is not worth trying.
constexpr int TT_AVOID_NULL = 8;

constexpr int TT_DEPTH_SHIFT = 3, TT_SEQ_SHIFT = 10, TT_MOVE_SHIFT = 14, TT_VALUE_SHIFT = 46;
constexpr uint64_t TT_FLAG_MASK = 7, TT_DEPTH_MASK = 127, TT_SEQ_MASK = 15, TT_MOVE_MASK = 0xffffffff,
                   TT_VALUE_MASK = 0x3ffff;
// Scores are kept unsigned: every score of the engine lies within this of 0.
constexpr int TT_VALUE_OFFSET = 32767;

constexpr int tt_flag(uint64_t data) { return int(data & TT_FLAG_MASK); }
constexpr int tt_depth(uint64_t data) { return int((data >> TT_DEPTH_SHIFT) & TT_DEPTH_MASK); }
constexpr int tt_seq_of(uint64_t data) { return int((data >> TT_SEQ_SHIFT) & TT_SEQ_MASK); }
constexpr Move tt_move(uint64_t data) { return Move((data >> TT_MOVE_SHIFT) & TT_MOVE_MASK); }
constexpr int tt_value(uint64_t data) { return int(data >> TT_VALUE_SHIFT) - TT_VALUE_OFFSET; }

// Packs a data word; value is the score as the table keeps it (already mate-corrected).
constexpr uint64_t tt_data(int flag, int depth, int seq, Move move, int value) {
  return (uint64_t(flag) & TT_FLAG_MASK) | (uint64_t(depth) & TT_DEPTH_MASK) << TT_DEPTH_SHIFT |
         (uint64_t(seq) & TT_SEQ_MASK) << TT_SEQ_SHIFT | uint64_t(move) << TT_MOVE_SHIFT |
         (uint64_t(uint32_t(value + TT_VALUE_OFFSET)) & TT_VALUE_MASK) << TT_VALUE_SHIFT;
}

// 0 none, 1 exact (score in *alpha), 2 upper cut, 4 lower cut, 8 avoid null move.
// Sets hash_move of the ply's move list.
int tt_probe(SearchContext* ctx, int ply, int depth, int* alpha, int beta);
// The stored move of the context's position, 0 when none.
Move tt_probe_move(const SearchContext* ctx);
// Starts loading the bucket of a key (that of the position a move leads to, before the move
// is made), so that the probe at the next node entry finds it cached.
void tt_prefetch(const Engine* engine, uint64_t key);
// The same for the position m leads to: its table bucket and its evaluation-cache slot.
void prefetch_child(const SearchContext* ctx, Move m);
void tt_store(SearchContext* ctx, int ply, int depth, int flag, int value, Move move);
// Used entries in thousandths.
double tt_hashfull(const Engine* engine);
