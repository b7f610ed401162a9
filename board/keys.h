// Zobrist keys and the lagged random generator that fills them at start-up.
#pragma once

#include "board/types.h"

extern uint64_t side_key;
extern uint64_t ep_key;
extern uint64_t castle_keys[16];
extern uint64_t piece_keys[2][6][64];  // [side][type - 1][square]

// Seeds from two tick readings and discards 300 draws.
void seed_random(uint32_t tick1, uint32_t tick2);
uint64_t random_u64();
// Fills side, en-passant, castling and piece keys in that order of draws.
void fill_keys();

// Every hash key, so that a run of fixed keys (the bench) can put the run's own back.
struct HashKeys {
  uint64_t side, ep;
  uint64_t castle[16];
  uint64_t piece[2][6][64];
};
void save_keys(HashKeys* keys);
void load_keys(const HashKeys* keys);

// The position key after m, but for changes of castling rights and the pawn an en-passant
// capture takes: close enough to start loading the table entry before the move is made.
inline uint64_t key_after_hint(const Position* pos, Move m) {
  uint64_t key = pos->hash_key ^ side_key ^ (pos->ep_square != NO_SQUARE ? ep_key : 0);
  if (m <= CASTLE_BQ) return key;
  const int us = pos->side, from = move_from(m), to = move_to(m), piece = move_piece(m);
  const int lands = move_promotion(m) ? move_promotion(m) : piece;
  key ^= piece_keys[us][piece - 1][from] ^ piece_keys[us][lands - 1][to];
  if (move_captured(m)) key ^= piece_keys[us ^ 1][move_captured(m) - 1][to];
  if (m & EP_FLAG) key ^= ep_key;
  return key;
}

uint64_t hash_key_from_scratch(const Position* pos);
uint64_t pawn_key_from_scratch(const Position* pos);
