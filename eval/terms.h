// The evaluation's terms, each from White's point of view, and the fills they share.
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
// Passed pawns by rank, blocked passed pawns, and rooks behind passed pawns.
int passed_pawn_terms(const Position* pos, const PawnEntry* pe);
// Weak pawns on files the enemy has no pawn on, and rooks bearing on weak pawns.
int weak_pawn_terms(const Position* pos, const PawnEntry* pe);

// Piece terms (pieces.cpp).

// Rooks on open and half-open files.
int rook_file_term(const Position* pos, const PawnEntry* pe);
int bishop_pair_term(const PieceCounts& counts);
// A rook against one or two minor pieces.
int minor_balance_term(const PieceCounts& counts);
int undeveloped_term(const Position* pos);
int bishop_mobility_term(const Position* pos);
// Pieces left between the two rooks on the first rank.
int back_rank_term(const Position* pos, const PieceCounts& counts);
// The pawn shelter of one king, positive when good for its owner; no test of the enemy's
// heavy pieces.
int shelter_value(const Position* pos, const PawnEntry* pe, int colour);
// Both kings' shelter, each counted only while the enemy has a rook and a queen.
int king_shelter_term(const Position* pos, const PawnEntry* pe, const PieceCounts& counts);
// Everything after the pawn terms: bishop pair down to king shelter.
int piece_terms(const Position* pos, const PawnEntry* pe, const PieceCounts& counts);
