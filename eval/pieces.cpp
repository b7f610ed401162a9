// Piece activity and king shelter.
#include "board/bitboard.h"
#include "board/query.h"
#include "board/pst.h"
#include "eval/terms.h"

namespace {

constexpr int ROOK_OPEN_FILE = 16;
constexpr int ROOK_HALF_OPEN_FILE = 8;
constexpr int BISHOP_PAIR = 10;
constexpr int ROOK_AGAINST_TWO_MINORS = 50;
constexpr int ROOK_AGAINST_ONE_MINOR = 100;
constexpr int UNDEVELOPED_MINOR = 10;
constexpr int BISHOP_MOBILITY = 2;
constexpr int BACK_RANK_CLUTTER = 2;
constexpr int SHELTER_SQUARE_WEIGHT = 4;

// Bonus for the king's own square; ranks 4 to 8 are all 0 for White.
constexpr Diagram KING_SHELTER_DIAGRAM = {
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    1, 0, 0, 0, 0, 0, 0, 1,  //
    4, 2, 1, 1, 1, 1, 2, 4,  //
    5, 6, 3, 2, 2, 3, 6, 5,  //
};

using ShelterTables = std::array<SquareTable, 2>;

// Black's table is White's mirrored top to bottom.
constexpr ShelterTables build_king_shelter() {
  ShelterTables t{};
  t[WHITE] = pst_data::from_diagram(KING_SHELTER_DIAGRAM);
  for (int sq = 0; sq < 64; ++sq) t[BLACK][sq] = t[WHITE][sq ^ 56];
  return t;
}

constexpr ShelterTables KingShelter = build_king_shelter();

// Highest set bit of a non-zero board.
int highest_bit(Bitboard b) { return 63 - __builtin_clzll(b); }

}  // namespace

int rook_file_term(const Position* pos, const PawnEntry* pe) {
  const Bitboard white_rooks = pos->pieces[WHITE][ROOK], black_rooks = pos->pieces[BLACK][ROOK];
  return ROOK_OPEN_FILE * (popcount(white_rooks & pe->open_files) - popcount(black_rooks & pe->open_files)) +
         ROOK_HALF_OPEN_FILE *
             (popcount(white_rooks & pe->half_open[WHITE]) - popcount(black_rooks & pe->half_open[BLACK]));
}

// Exactly two: a third bishop (from a promotion) brings no pair bonus.
int bishop_pair_term(const PieceCounts& counts) {
  return (counts.bishops[WHITE] == 2 ? BISHOP_PAIR : 0) - (counts.bishops[BLACK] == 2 ? BISHOP_PAIR : 0);
}

// With one rook more, two minors less favour the minors and one minor less the rook.
int minor_balance_term(const PieceCounts& counts) {
  const int rooks = counts.rooks[WHITE] - counts.rooks[BLACK];
  const int minors = counts.knights[WHITE] + counts.bishops[WHITE] - counts.knights[BLACK] - counts.bishops[BLACK];
  if (rooks == 1) {
    if (minors == -2) return -ROOK_AGAINST_TWO_MINORS;
    if (minors == -1) return ROOK_AGAINST_ONE_MINOR;
  } else if (rooks == -1) {
    if (minors == 2) return ROOK_AGAINST_TWO_MINORS;
    if (minors == 1) return -ROOK_AGAINST_ONE_MINOR;
  }
  return 0;
}

int undeveloped_term(const Position* pos) {
  const Bitboard* white = pos->pieces[WHITE];
  const Bitboard* black = pos->pieces[BLACK];
  return UNDEVELOPED_MINOR * (popcount((black[KNIGHT] | black[BISHOP]) & RANK_8) -
                              popcount((white[KNIGHT] | white[BISHOP]) & RANK_1));
}

// Squares a bishop reaches that do not hold a piece of its own colour.
int bishop_mobility_term(const Position* pos) {
  const Bitboard occ = pos->occupied;
  int s = 0;
  for (Bitboard b = pos->pieces[WHITE][BISHOP]; b;)
    s += BISHOP_MOBILITY * popcount(bishop_attacks(pop_lowest(&b), occ) & ~pos->pieces[WHITE][0]);
  for (Bitboard b = pos->pieces[BLACK][BISHOP]; b;)
    s -= BISHOP_MOBILITY * popcount(bishop_attacks(pop_lowest(&b), occ) & ~pos->pieces[BLACK][0]);
  return s;
}

// White's count leaves its queen out while Black's counts every piece between the rooks;
// the start position owes its score of 2 to this.
int back_rank_term(const Position* pos, const PieceCounts& counts) {
  const Bitboard* white = pos->pieces[WHITE];
  const Bitboard* black = pos->pieces[BLACK];
  int s = 0;
  if (counts.rooks[WHITE] == 2 && (white[ROOK] & RANK_1) == white[ROOK]) {
    const Bitboard between = squares_between(lowest_bit(white[ROOK]), highest_bit(white[ROOK]));
    s -= BACK_RANK_CLUTTER * popcount(between & (white[KING] | white[BISHOP] | white[KNIGHT]));
  }
  if (counts.rooks[BLACK] == 2 && (black[ROOK] & RANK_8) == black[ROOK]) {
    const Bitboard between = squares_between(lowest_bit(black[ROOK]), highest_bit(black[ROOK]));
    s += BACK_RANK_CLUTTER * popcount(between & black[0]);
  }
  return s;
}

int shelter_value(const Position* pos, const PawnEntry* pe, int colour) {
  const int k = pos->king_square[colour];
  const Bitboard front = colour == WHITE ? shift_north(bit(k)) : shift_south(bit(k));
  const Bitboard zone = pawn_attacks[k][colour] | front;
  const int pawns = popcount(zone & pos->pieces[colour][PAWN]);
  const int open = popcount(zone & pe->open_files);
  const int half_open = popcount(zone & pe->half_open[colour ^ 1]);
  return (5 << pawns) - (10 << open) - (5 << half_open) + SHELTER_SQUARE_WEIGHT * KingShelter[colour][k];
}

// Shelter matters only while the enemy keeps a rook and a queen.
int king_shelter_term(const Position* pos, const PawnEntry* pe, const PieceCounts& counts) {
  int s = 0;
  if (counts.rooks[BLACK] && pos->pieces[BLACK][QUEEN]) s += shelter_value(pos, pe, WHITE);
  if (counts.rooks[WHITE] && pos->pieces[WHITE][QUEEN]) s -= shelter_value(pos, pe, BLACK);
  return s;
}

int piece_terms(const Position* pos, const PawnEntry* pe, const PieceCounts& counts) {
  return bishop_pair_term(counts) + minor_balance_term(counts) + undeveloped_term(pos) + bishop_mobility_term(pos) +
         back_rank_term(pos, counts) + king_shelter_term(pos, pe, counts);
}
