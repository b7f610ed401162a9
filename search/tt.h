// The transposition table: 64-byte buckets of four 16-byte entries, and the size rule that
// all three hash tables share.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "eval/eval.h"

struct Engine;

// Data word: flag 0-2, depth 3-9, seq 10-13, move 14-45, value + 32767 in 46-63.
struct TTEntry {
  uint64_t key;  // 0 in a cleared entry
  uint64_t data;
};
static_assert(sizeof(TTEntry) == 16);

struct alignas(64) TTBucket {
  TTEntry entries[4];
};
static_assert(sizeof(TTBucket) == 64);

enum TTFlag : int { TT_EMPTY = 0, TT_EXACT = 1, TT_UPPER = 2, TT_LOWER = 4 };
// tt_probe result beyond the flags: no cut, but the null move is not worth trying.
constexpr int TT_AVOID_NULL = 8;

constexpr int tt_flag(uint64_t data) { return int(data & 7); }
constexpr int tt_depth(uint64_t data) { return int((data >> 3) & 127); }
constexpr int tt_seq_of(uint64_t data) { return int((data >> 10) & 15); }
constexpr Move tt_move(uint64_t data) { return Move((data >> 14) & 0xffffffffu); }
constexpr int tt_value(uint64_t data) { return int(data >> 46) - 32767; }

// Packs a data word; value is the score as the table keeps it (already mate-corrected).
constexpr uint64_t tt_data(int flag, int depth, int seq, Move move, int value) {
  return uint64_t(flag & 7) | uint64_t(depth & 127) << 3 | uint64_t(seq & 15) << 10 | uint64_t(move) << 14 |
         uint64_t(uint32_t(value + 32767) & 0x3ffffu) << 46;
}

int tt_allocate(Engine* engine, int megabytes);
void tt_free(Engine* engine);
void tt_clear(Engine* engine);
// 0 none, 1 exact (score in *alpha), 2 upper cut, 4 lower cut, 8 avoid null move.
// Sets hash_move of the ply's move list.
int tt_probe(Engine* engine, int ply, int depth, int* alpha, int beta);
Move tt_probe_move(const Engine* engine);
// Starts loading the bucket of a key (that of the position a move leads to, before the move
// is made), so that the probe at the next node entry finds it cached.
void tt_prefetch(const Engine* engine, uint64_t key);
void tt_store(Engine* engine, int ply, int depth, int flag, int value, Move move);
// Used entries in thousandths.
double tt_hashfull(const Engine* engine);
