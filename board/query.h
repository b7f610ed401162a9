// Attack and pin queries and static exchange evaluation; none of them changes the position.
#pragma once

#include "board/bitboard.h"
#include "board/types.h"

// Pieces of `colour` attacking sq, for the given occupancy.
inline Bitboard attackers_with(const Position* pos, int colour, int sq, Bitboard occupied) {
  const Bitboard* p = pos->pieces[colour];
  return (bishop_attacks(sq, occupied) & (p[BISHOP] | p[QUEEN])) | (rook_attacks(sq, occupied) & (p[ROOK] | p[QUEEN])) |
         (pawn_attacks[sq][colour ^ 1] & p[PAWN]) | (knight_attacks[sq] & p[KNIGHT]) | (king_attacks[sq] & p[KING]);
}
// Pieces of both colours attacking sq: each line looked up once for the two.
inline Bitboard all_attackers(const Position* pos, int sq, Bitboard occupied) {
  const Bitboard* w = pos->pieces[WHITE];
  const Bitboard* b = pos->pieces[BLACK];
  return (bishop_attacks(sq, occupied) & (w[BISHOP] | w[QUEEN] | b[BISHOP] | b[QUEEN])) |
         (rook_attacks(sq, occupied) & (w[ROOK] | w[QUEEN] | b[ROOK] | b[QUEEN])) |
         (pawn_attacks[sq][BLACK] & w[PAWN]) | (pawn_attacks[sq][WHITE] & b[PAWN]) |
         (knight_attacks[sq] & (w[KNIGHT] | b[KNIGHT])) | (king_attacks[sq] & (w[KING] | b[KING]));
}
// Whether any piece of `colour` attacks sq; cheapest tests first, and a slider lookup only
// when a slider of that kind stands on one of the square's lines.
inline bool is_attacked(const Position* pos, int colour, int sq, Bitboard occupied) {
  const Bitboard* p = pos->pieces[colour];
  const Bitboard diagonal = p[BISHOP] | p[QUEEN], straight = p[ROOK] | p[QUEEN];
  return (pawn_attacks[sq][colour ^ 1] & p[PAWN]) || (knight_attacks[sq] & p[KNIGHT]) || (king_attacks[sq] & p[KING]) ||
         ((bishop_rays[sq] & diagonal) && (bishop_attacks(sq, occupied) & diagonal)) ||
         ((rook_rays[sq] & straight) && (rook_attacks(sq, occupied) & straight));
}
inline Bitboard attackers_of(const Position* pos, int colour, int sq) {
  return attackers_with(pos, colour, sq, pos->occupied);
}
// Pieces of `colour` pinned to its king on king_sq.
Bitboard pinned_pieces(const Position* pos, int colour, int king_sq);
// Opponent pawns that could legally take en passant after the side to move's pawn passes `passed`.
int ep_capturers(const Position* pos, int passed);
// 1 when the side to move's pawn on `from` may take en passant without exposing its own king.
int ep_capture_is_legal(const Position* pos, int from);

inline Bitboard squares_between(int a, int b) { return between_squares[a][b]; }
// The squares after a up to and including b; empty when a == b or they share no line.
inline Bitboard segment_to(int a, int b) {
  return line_dir[a][b] == NO_LINE ? 0 : between_squares[a][b] | bit(b);
}

// Material balance of the exchange a capture starts on its target square.
int see(const Position* pos, Move m);
// see(pos, m) >= 0, with the exchange cut short once its sign is settled.
bool see_at_least_zero(const Position* pos, Move m);
