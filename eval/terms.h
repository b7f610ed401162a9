// The evaluation's terms and the fills they share. Each term is one colour's share, positive
// when good for that colour; the evaluation adds White's and subtracts Black's.
#pragma once

#include "board/bitboard.h"
#include "board/types.h"
#include "eval/eval.h"

// Every square on or north (south) of a square of b, on its file.
constexpr Bitboard fill_north(Bitboard b) {
  b |= b << 8;
  b |= b << 16;
  return b | b << 32;
}
constexpr Bitboard fill_south(Bitboard b) {
  b |= b >> 8;
  b |= b >> 16;
  return b | b >> 32;
}

// The same towards the colour's far side.
constexpr Bitboard fill_forward(Bitboard b, int colour) { return colour == WHITE ? fill_north(b) : fill_south(b); }
// One rank towards the colour's far side.
constexpr Bitboard shift_forward(Bitboard b, int colour) { return colour == WHITE ? shift_north(b) : shift_south(b); }
// The rank as the colour counts it: 0 on its first rank, 7 on the far one.
constexpr int relative_rank(int sq, int colour) { return colour == WHITE ? rank_of(sq) : 7 - rank_of(sq); }
constexpr Bitboard first_rank(int colour) { return colour == WHITE ? RANK_1 : RANK_8; }

// Rooks, bishops and knights of each colour, counted once per full evaluation.
struct PieceCounts {
  int rooks[2];
  int bishops[2];
  int knights[2];
};

// Pawn structure (pawns.cpp).

// All masks of the structure; the key is left to the caller.
void pawn_entry_build(Bitboard white_pawns, Bitboard black_pawns, PawnEntry* entry);
// The set together with every square reached from it northwards (southwards) through
// occupied squares only.
Bitboard north_run(Bitboard set, Bitboard occupied);
Bitboard south_run(Bitboard set, Bitboard occupied);
// The same run towards the colour's far side.
inline Bitboard forward_run(Bitboard set, Bitboard occupied, int colour) {
  return colour == WHITE ? north_run(set, occupied) : south_run(set, occupied);
}
// Passed pawns by rank, blocked passed pawns, and the colour's rooks behind passed pawns.
int passed_pawn_terms(const Position* pos, const PawnEntry* pe, int colour);
// The colour's weak pawns on files the enemy has no pawn on, and enemy rooks bearing on them.
int weak_pawn_terms(const Position* pos, const PawnEntry* pe, int colour);
// Both of the above: White's share less Black's.
int pawn_terms(const Position* pos, const PawnEntry* pe);

// Piece terms (pieces.cpp).

// Rooks on open and half-open files.
int rook_file_term(const Position* pos, const PawnEntry* pe, int colour);
int bishop_pair_term(const PieceCounts& counts, int colour);
// One rook more than the enemy against one or two minor pieces less.
int minor_balance_term(const PieceCounts& counts, int colour);
int undeveloped_term(const Position* pos, int colour);
int bishop_mobility_term(const Position* pos, int colour);
// Pieces left between the two rooks on the first rank.
int back_rank_term(const Position* pos, const PieceCounts& counts, int colour);
// The pawn shelter of the colour's king; no test of the enemy's heavy pieces.
int shelter_value(const Position* pos, const PawnEntry* pe, int colour);
// The shelter, counted only while the enemy has a rook and a queen.
int king_shelter_term(const Position* pos, const PawnEntry* pe, const PieceCounts& counts, int colour);
// All of the above, rooks on files down to king shelter: White's share less Black's.
int piece_terms(const Position* pos, const PawnEntry* pe, const PieceCounts& counts);
