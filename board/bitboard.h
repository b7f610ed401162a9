// Bit helpers and the process-wide attack tables, built once at start-up.
#pragma once

#include "board/types.h"

// Lowest set bit of a non-zero board.
inline int lowest_bit(Bitboard b) { return __builtin_ctzll(b); }
inline Bitboard clear_lowest(Bitboard b) { return b & (b - 1); }
inline int pop_lowest(Bitboard* b) {
  int sq = lowest_bit(*b);
  *b &= *b - 1;
  return sq;
}
// Bit-parallel count: generic x86-64 has no popcount instruction. Compilers recognise the
// form and emit the instruction inside functions compiled for it (POPCOUNT_CODE), which the
// evaluation has a variant of, chosen by hardware_popcount.
inline int popcount(Bitboard b) {
  b = b - ((b >> 1) & 0x5555555555555555ull);
  b = (b & 0x3333333333333333ull) + ((b >> 2) & 0x3333333333333333ull);
  b = (b + (b >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return int((b * 0x0101010101010101ull) >> 56);
}

constexpr Bitboard FILE_A = 0x0101010101010101ull;
constexpr Bitboard FILE_H = FILE_A << 7;
constexpr Bitboard RANK_1 = 0xffull;
constexpr Bitboard RANK_8 = RANK_1 << 56;

// Whole-board shifts; the sideways ones drop what would wrap to the other edge.
constexpr Bitboard shift_north(Bitboard b) { return b << 8; }
constexpr Bitboard shift_south(Bitboard b) { return b >> 8; }
constexpr Bitboard shift_west(Bitboard b) { return (b & ~FILE_A) >> 1; }
constexpr Bitboard shift_east(Bitboard b) { return (b & ~FILE_H) << 1; }

// Line directions: 0 rank, 1 file, 2 anti-diagonal (a8-h1), 3 diagonal (a1-h8); 4 = no line.
constexpr int NO_LINE = 4;

#include <array>

using LineTable = std::array<std::array<Bitboard, 4>, 64>;

// The inner squares of each line through a square (its ends and the square itself left out).
constexpr LineTable build_line_mask() {
  LineTable mask{};
  constexpr int df[4] = {1, 0, -1, 1}, dr[4] = {0, 1, 1, 1};
  for (int sq = 0; sq < 64; ++sq)
    for (int d = 0; d < 4; ++d)
      for (int sense = -1; sense <= 1; sense += 2) {
        int f = file_of(sq) + sense * df[d], r = rank_of(sq) + sense * dr[d];
        // A square belongs to the mask when the line goes on beyond it.
        while (f + sense * df[d] >= 0 && f + sense * df[d] < 8 && r + sense * dr[d] >= 0 &&
               r + sense * dr[d] < 8) {
          mask[sq][d] |= bit(make_square(f, r));
          f += sense * df[d];
          r += sense * dr[d];
        }
      }
  return mask;
}

// Multipliers that move the inner squares of a line to bits 58-63 without overlap, so the
// index is exact. Ranks and diagonals hold one square per file: the B-file multiplier lifts
// each to rank 8 by file. A file holds one square per rank: shifts 57 - 7k - file map rank k
// to bit 57 + k.
constexpr LineTable build_line_mult() {
  LineTable mult{};
  for (int sq = 0; sq < 64; ++sq) {
    Bitboard file_mult = 0;
    for (int k = 1; k <= 6; ++k) file_mult |= Bitboard(1) << (57 - 7 * k - file_of(sq));
    mult[sq] = {0x0202020202020202ull, file_mult, 0x0202020202020202ull, 0x0202020202020202ull};
  }
  return mult;
}

inline constexpr LineTable line_mask = build_line_mask();
inline constexpr LineTable line_mult = build_line_mult();

extern uint8_t line_dir[64][64];
extern Bitboard line_attacks[64][64][4];
extern Bitboard knight_attacks[64];
extern Bitboard king_attacks[64];
extern Bitboard pawn_attacks[64][2];
extern Bitboard between_squares[64][64];
// Rook and bishop moves on an empty board.
extern Bitboard rook_rays[64];
extern Bitboard bishop_rays[64];

// Squares reached from sq along direction d, up to and including the first occupied square.
inline Bitboard line_attack(int sq, int d, Bitboard occupied) {
  Bitboard index = ((~occupied & line_mask[sq][d]) * line_mult[sq][d]) >> 58;
  return line_attacks[sq][index][d];
}

// Both lines of a rook or a bishop in one lookup: the occupied inner squares of the two lines,
// times the square's multiplier (board/magics.h), select the attack set in a shared table.
struct SliderLookup {
  Bitboard mask;  // inner squares of both lines
  Bitboard multiplier;
  const Bitboard* attacks;  // this square's part of the shared table
  int shift;  // 64 less the number of inner squares
};
extern SliderLookup rook_lookup[64];
extern SliderLookup bishop_lookup[64];

inline Bitboard slider_lookup(const SliderLookup& s, Bitboard occupied) {
  return s.attacks[((occupied & s.mask) * s.multiplier) >> s.shift];
}
// The union of line_attack along directions 0 and 1 (a rook), or 2 and 3 (a bishop).
inline Bitboard rook_attacks(int sq, Bitboard occupied) { return slider_lookup(rook_lookup[sq], occupied); }
inline Bitboard bishop_attacks(int sq, Bitboard occupied) { return slider_lookup(bishop_lookup[sq], occupied); }
inline Bitboard queen_attacks(int sq, Bitboard occupied) {
  return rook_attacks(sq, occupied) | bishop_attacks(sq, occupied);
}

// Whether the processor counts bits by instruction; read from it at start-up.
extern bool hardware_popcount;

// Builds line_dir, line_attacks, the rook and bishop lookups, the leaper tables and the between
// table, in that order.
void init_attack_tables();
