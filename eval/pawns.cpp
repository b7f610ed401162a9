// Pawn structure: the pawn cache, the masks of one structure and the pawn terms.
#include <cstdint>

#include "board/bitboard.h"
#include "engine/engine.h"
#include "engine/table_memory.h"
#include "eval/eval.h"
#include "eval/terms.h"

namespace {

constexpr int PASSED_PER_RANK = 10;
constexpr int PASSED_BLOCKED = 10;
constexpr int ROOK_BEHIND_PASSED = 10;
constexpr int WEAK_PAWN = 15;
constexpr int WEAK_PAWN_BLOCKED = 15;
constexpr int ROOK_AGAINST_WEAK = 10;

// Every square of each file that holds a square of b.
constexpr Bitboard file_fill(Bitboard b) { return fill_north(b) | fill_south(b); }

}  // namespace

// The cache.

const PawnEntry* pawn_probe(Engine* engine) {
  ++engine->stats.pawn_calls;
  if (!engine->pawn_cache.memory) return nullptr;
  const Position* pos = &engine->pos;
  const uint64_t key = pos->pawn_key;
  PawnEntry* slot = table_slot<PawnEntry>(engine->pawn_cache, key);
  // Key 0 marks an empty slot, so a structure with key 0 is always rebuilt.
  if (key != 0 && slot->key == key) {
    ++engine->stats.pawn_hits;
    return slot;
  }
  if (slot->key == 0 && key != 0) ++engine->pawn_cache.used;
  pawn_entry_build(pos->pieces[WHITE][PAWN], pos->pieces[BLACK][PAWN], slot);
  slot->key = key;
  return slot;
}

// The masks.

void pawn_entry_build(Bitboard white_pawns, Bitboard black_pawns, PawnEntry* entry) {
  const Bitboard w = white_pawns, b = black_pawns;
  const Bitboard white_files = file_fill(w), black_files = file_fill(b);
  entry->open_files = ~(white_files | black_files);
  entry->half_open[WHITE] = black_files & ~white_files;
  entry->half_open[BLACK] = white_files & ~black_files;

  // A pawn is passed outside the squares that enemy pawns hold, attack or will.
  const Bitboard w_north = shift_north(w), b_south = shift_south(b);
  const Bitboard black_front = fill_south(b | shift_west(b_south) | shift_east(b_south));
  const Bitboard white_front = fill_north(w | shift_west(w_north) | shift_east(w_north));
  entry->passed[WHITE] = w & ~black_front;
  entry->passed[BLACK] = b & ~white_front;

  // A pawn is supported by a friendly pawn beside it or behind it on a neighbouring file.
  const Bitboard white_support =
      fill_north(shift_west(w) | shift_east(w) | shift_west(w_north) | shift_east(w_north));
  const Bitboard black_support =
      fill_south(shift_west(b) | shift_east(b) | shift_west(b_south) | shift_east(b_south));
  entry->weak[WHITE] = w & ~white_support;
  entry->weak[BLACK] = b & ~black_support;
}

// Occluded fill by doubling steps: `through` holds the squares whose whole column of
// 1, 2, 4 squares below (above) is occupied.
Bitboard north_run(Bitboard set, Bitboard occupied) {
  Bitboard through = occupied;
  set |= through & (set << 8);
  through &= through << 8;
  set |= through & (set << 16);
  through &= through << 16;
  return set | (through & (set << 32));
}

Bitboard south_run(Bitboard set, Bitboard occupied) {
  Bitboard through = occupied;
  set |= through & (set >> 8);
  through &= through >> 8;
  set |= through & (set >> 16);
  through &= through >> 16;
  return set | (through & (set >> 32));
}

// The terms.

// A passed pawn gains with every rank it has advanced and loses when an enemy piece stops
// it; a rook behind a passed pawn of either colour supports its own or holds the enemy's.
int passed_pawn_terms(const Position* pos, const PawnEntry* pe, int colour) {
  const int them = colour ^ 1;
  const Bitboard ours = pe->passed[colour], theirs = pe->passed[them];
  if (!(ours | theirs)) return 0;
  int s = 0;
  for (Bitboard b = ours; b;) s += PASSED_PER_RANK * relative_rank(pop_lowest(&b), colour);
  s -= PASSED_BLOCKED * popcount(shift_forward(ours, colour) & pos->pieces[them][0]);
  const Bitboard rooks = pos->pieces[colour][ROOK];
  if (rooks)
    s += ROOK_BEHIND_PASSED * (popcount(forward_run(rooks, pos->occupied, colour) & ours) +
                               popcount(forward_run(rooks, pos->occupied, them) & theirs));
  return s;
}

// A weak pawn is a target only on a file without enemy pawns; worse when an enemy piece other
// than a pawn sits in front of it. Enemy rooks whose run down the file reaches a weak pawn
// bear on it wherever it stands.
int weak_pawn_terms(const Position* pos, const PawnEntry* pe, int colour) {
  const int them = colour ^ 1;
  const Bitboard* enemy = pos->pieces[them];
  const Bitboard weak = pe->weak[colour];
  const Bitboard targets = weak & ~pe->passed[colour] & pe->half_open[them];
  int s = -WEAK_PAWN * popcount(targets);
  s -= WEAK_PAWN_BLOCKED * popcount(shift_forward(targets, colour) & enemy[0] & ~enemy[PAWN]);
  if (enemy[ROOK] && weak) s -= ROOK_AGAINST_WEAK * popcount(forward_run(enemy[ROOK], pos->occupied, them) & weak);
  return s;
}

int pawn_terms(const Position* pos, const PawnEntry* pe, int colour) {
  return passed_pawn_terms(pos, pe, colour) + weak_pawn_terms(pos, pe, colour);
}
