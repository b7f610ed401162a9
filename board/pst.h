// Piece-square tables (one set for the whole game) and the bare-king distance tables.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "board/types.h"

// Tables are written as a board diagram: first row rank 8, last row rank 1, columns a to h.
using Diagram = std::array<int32_t, 64>;
using SquareTable = std::array<int32_t, 64>;

namespace pst_data {

// Ranks 1 and 8 are zero because no pawn can stand there. A centre pawn gains by advancing, from 6
// on e2 to 18 on e4. The wings are not exact mirrors: c7 holds 15 but f7 holds 14.
constexpr Diagram PAWN_DIAGRAM = {
    0, 0,  0,  0,  0,  0,  0,  0,   //
    9, 10, 15, 17, 17, 14, 10, 9,   //
    8, 9,  14, 15, 15, 14, 9,  8,   //
    7, 9,  13, 19, 19, 13, 9,  7,   //
    6, 8,  12, 18, 18, 12, 8,  6,   //
    4, 6,  9,  10, 10, 9,  6,  4,   //
    8, 7,  7,  6,  6,  7,  7,  8,   //
    0, 0,  0,  0,  0,  0,  0,  0,   //
};
constexpr Diagram KNIGHT_DIAGRAM = {
    2, 4,  6,  7,  7,  6,  4,  2,   //
    4, 6,  9,  10, 10, 9,  6,  4,   //
    6, 9,  12, 13, 13, 12, 9,  6,   //
    7, 10, 13, 15, 15, 13, 10, 7,   //
    7, 10, 13, 15, 15, 13, 10, 7,   //
    6, 9,  12, 13, 13, 12, 9,  6,   //
    4, 6,  9,  10, 10, 9,  6,  4,   //
    2, 4,  6,  7,  7,  6,  4,  2,   //
};
constexpr Diagram BISHOP_DIAGRAM = {
    7,  8,  9,  10, 10, 9,  8,  7,   //
    8,  11, 12, 13, 13, 12, 11, 8,   //
    9,  12, 15, 16, 16, 15, 12, 9,   //
    10, 13, 16, 19, 19, 16, 13, 10,  //
    10, 13, 16, 19, 19, 16, 13, 10,  //
    9,  12, 15, 16, 16, 15, 12, 9,   //
    8,  11, 12, 13, 13, 12, 11, 8,   //
    7,  8,  9,  10, 10, 9,  8,  7,   //
};
// Unlike the knight and bishop diagrams, this one rises towards the far side, from 7 on d1 to 14
// on d8, so it depends on the flip for Black.
constexpr Diagram QUEEN_DIAGRAM = {
    11, 12, 13, 14, 14, 13, 12, 11,  //
    10, 11, 12, 13, 13, 12, 11, 10,  //
    9,  10, 11, 12, 12, 11, 10, 9,   //
    8,  9,  10, 11, 11, 10, 9,  8,   //
    8,  9,  9,  11, 11, 9,  9,  8,   //
    7,  8,  9,  10, 10, 9,  8,  7,   //
    6,  7,  8,  9,  9,  8,  7,  6,   //
    5,  5,  6,  7,  7,  6,  5,  5,   //
};
// Dark-corner distance; b5, c4, d3 and e2 break the pattern on purpose.
constexpr Diagram CORNER_DARK_DIAGRAM = {
    0, 1, 2, 3, 4, 5, 6, 7,  //
    1, 0, 1, 2, 3, 4, 5, 6,  //
    2, 1, 0, 1, 2, 3, 4, 5,  //
    3, 4, 1, 0, 1, 2, 3, 4,  //
    4, 3, 5, 1, 0, 1, 2, 3,  //
    5, 4, 3, 5, 1, 0, 1, 2,  //
    6, 5, 4, 3, 4, 1, 0, 1,  //
    7, 6, 5, 4, 3, 2, 1, 0,  //
};

// The diagram starts at rank 8 while square 0 is a1, so the row is flipped and the file kept.
// Square 28 (e4) reads entry (7 - 3) * 8 + 4 = 36, which is 18 in the pawn diagram.
constexpr SquareTable from_diagram(const Diagram& d) {
  SquareTable t{};
  for (int sq = 0; sq < 64; ++sq) t[sq] = d[(7 - rank_of(sq)) * 8 + file_of(sq)];
  return t;
}

// Adds the distances to the nearer side edge and the nearer end rank: 0 in the corners, 3 + 3 = 6
// on d4, e4, d5 and e5.
constexpr SquareTable build_king_centre() {
  SquareTable t{};
  for (int sq = 0; sq < 64; ++sq)
    t[sq] = std::min(file_of(sq), 7 - file_of(sq)) + std::min(rank_of(sq), 7 - rank_of(sq));
  return t;
}

// Counts steps away from the a1-h8 diagonal: 0 along it, rising to 7 on a8 and h1.
constexpr SquareTable build_corner_light() {
  SquareTable t{};
  for (int sq = 0; sq < 64; ++sq) {
    const int diff = file_of(sq) - rank_of(sq);
    t[sq] = diff < 0 ? -diff : diff;
  }
  return t;
}

constexpr SquareTable plus(const SquareTable& base, int add) {
  SquareTable t{};
  for (int sq = 0; sq < 64; ++sq) t[sq] = base[sq] + add;
  return t;
}

}  // namespace pst_data

inline constexpr SquareTable KingCentre = pst_data::build_king_centre();
inline constexpr SquareTable CornerLight = pst_data::build_corner_light();
inline constexpr SquareTable CornerDark = pst_data::from_diagram(pst_data::CORNER_DARK_DIAGRAM);

namespace pst_data {

using PieceTables = std::array<std::array<SquareTable, 7>, 2>;

// Black's tables are White's mirrored top to bottom.
constexpr PieceTables build_piece_square() {
  PieceTables t{};
  t[WHITE][PAWN] = from_diagram(PAWN_DIAGRAM);
  t[WHITE][KNIGHT] = from_diagram(KNIGHT_DIAGRAM);
  t[WHITE][BISHOP] = from_diagram(BISHOP_DIAGRAM);
  // KingCentre spans 0 to 6, so rooks score 10 to 16 here, and kings, with 8 added below, 8 to 14.
  t[WHITE][ROOK] = plus(KingCentre, 10);
  t[WHITE][QUEEN] = from_diagram(QUEEN_DIAGRAM);
  t[WHITE][KING] = plus(KingCentre, 8);
  // White's tables must be complete by now. XOR with 56 flips the rank and keeps the file, so a
  // black pawn on e5 (36) reads White's e4 (28) and gets 18. Type 0 is left out and stays all
  // zero.
  for (int type = PAWN; type <= KING; ++type)
    for (int sq = 0; sq < 64; ++sq) t[BLACK][type][sq] = t[WHITE][type][sq ^ 56];
  return t;
}

}  // namespace pst_data

// PieceSquare[colour][type][square].
inline constexpr pst_data::PieceTables PieceSquare = pst_data::build_piece_square();

inline int32_t pst(int side, int type, int sq) { return PieceSquare[side][type][sq]; }
