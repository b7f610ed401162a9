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

// The squares that pawns of a colour hold, attack or will attack as they advance: an enemy
// pawn outside them is passed.
constexpr Bitboard front_span(Bitboard pawns, int colour) {
  const Bitboard ahead = shift_forward(pawns, colour);
  return fill_forward(pawns | shift_west(ahead) | shift_east(ahead), colour);
}

// The squares beside the pawns of a colour and diagonally in front of them, filled forward: a
// friendly pawn on them has a neighbour level with it or behind it, and is not weak.
constexpr Bitboard support_span(Bitboard pawns, int colour) {
  const Bitboard ahead = shift_forward(pawns, colour);
  return fill_forward(shift_west(pawns) | shift_east(pawns) | shift_west(ahead) | shift_east(ahead), colour);
}

}  // namespace

// The cache.

const PawnEntry* pawn_probe(const Position* pos, EvalCaches* caches, SearchStats* stats) {
  ++stats->pawn_calls;
  if (!caches->pawn_cache.memory) return nullptr;
  const uint64_t key = pos->pawn_key;
  PawnEntry* slot = table_slot<PawnEntry>(caches->pawn_cache, key);
  // Key 0 marks an empty slot, so a structure with key 0 is always rebuilt.
  if (key != 0 && slot->key == key) {
    ++stats->pawn_hits;
    return slot;
  }
  if (slot->key == 0 && key != 0) ++caches->pawn_cache.used;
  caches->pawn_cache.written = true;
  pawn_entry_build(pos->pieces[WHITE][PAWN], pos->pieces[BLACK][PAWN], slot);
  slot->key = key;
  return slot;
}

// The masks.

void pawn_entry_build(Bitboard white_pawns, Bitboard black_pawns, PawnEntry* entry) {
  const Bitboard pawns[2] = {white_pawns, black_pawns};
  const Bitboard files[2] = {file_fill(white_pawns), file_fill(black_pawns)};
  entry->open_files = ~(files[WHITE] | files[BLACK]);
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    const int them = colour ^ 1;
    entry->half_open[colour] = files[them] & ~files[colour];
    entry->passed[colour] = pawns[colour] & ~front_span(pawns[them], them);
    entry->weak[colour] = pawns[colour] & ~support_span(pawns[colour], colour);
  }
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

namespace {

int pawn_share(const Position* pos, const PawnEntry* pe, int colour) {
  return passed_pawn_terms(pos, pe, colour) + weak_pawn_terms(pos, pe, colour);
}

}  // namespace

// Flattened, so that each colour's terms are compiled for that colour.
[[gnu::flatten]] int pawn_terms(const Position* pos, const PawnEntry* pe) {
  return pawn_share(pos, pe, WHITE) - pawn_share(pos, pe, BLACK);
}
