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
// The shelter doubles its pawn part for every own pawn in the zone around the king and its
// two penalties for every open or half-open square there.
constexpr int SHELTER_PAWN = 5;
constexpr int SHELTER_OPEN = 10;
constexpr int SHELTER_HALF_OPEN = 5;
constexpr int SHELTER_SQUARE_WEIGHT = 4;
// The square on the same file with the rank counted from the other side.
constexpr int MIRROR_RANK = 56;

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
  for (int sq = 0; sq < 64; ++sq) t[BLACK][sq] = t[WHITE][sq ^ MIRROR_RANK];
  return t;
}

constexpr ShelterTables KingShelter = build_king_shelter();

// Highest set bit of a non-zero board.
int highest_bit(Bitboard b) { return 63 - __builtin_clzll(b); }

}  // namespace

int rook_file_term(const Position* pos, const PawnEntry* pe, int colour) {
  const Bitboard rooks = pos->pieces[colour][ROOK];
  return ROOK_OPEN_FILE * popcount(rooks & pe->open_files) + ROOK_HALF_OPEN_FILE * popcount(rooks & pe->half_open[colour]);
}

// Exactly two: a third bishop (from a promotion) brings no pair bonus.
int bishop_pair_term(const PieceCounts& counts, int colour) { return counts.bishops[colour] == 2 ? BISHOP_PAIR : 0; }

// With one rook more, two minors less favour the minors and one minor less the rook.
int minor_balance_term(const PieceCounts& counts, int colour) {
  const int them = colour ^ 1;
  if (counts.rooks[colour] - counts.rooks[them] != 1) return 0;
  const int minors = counts.knights[colour] + counts.bishops[colour] - counts.knights[them] - counts.bishops[them];
  return minors == -2 ? -ROOK_AGAINST_TWO_MINORS : minors == -1 ? ROOK_AGAINST_ONE_MINOR : 0;
}

int undeveloped_term(const Position* pos, int colour) {
  const Bitboard* own = pos->pieces[colour];
  return -UNDEVELOPED_MINOR * popcount((own[KNIGHT] | own[BISHOP]) & first_rank(colour));
}

// Squares a bishop reaches that do not hold a piece of its own colour.
int bishop_mobility_term(const Position* pos, int colour) {
  int s = 0;
  for (Bitboard b = pos->pieces[colour][BISHOP]; b;)
    s += BISHOP_MOBILITY * popcount(bishop_attacks(pop_lowest(&b), pos->occupied) & ~pos->pieces[colour][0]);
  return s;
}

// The one asymmetry of the evaluation: White's count leaves its queen out while Black's
// counts every piece between the rooks; the start position owes its score of 2 to this.
int back_rank_term(const Position* pos, const PieceCounts& counts, int colour) {
  const Bitboard* own = pos->pieces[colour];
  const Bitboard rooks = own[ROOK];
  if (counts.rooks[colour] != 2 || (rooks & first_rank(colour)) != rooks) return 0;
  const Bitboard counted = colour == WHITE ? own[KING] | own[BISHOP] | own[KNIGHT] : own[0];
  return -BACK_RANK_CLUTTER * popcount(squares_between(lowest_bit(rooks), highest_bit(rooks)) & counted);
}

int shelter_value(const Position* pos, const PawnEntry* pe, int colour) {
  const int k = pos->king_square[colour];
  const Bitboard zone = pawn_attacks[k][colour] | shift_forward(bit(k), colour);
  const int pawns = popcount(zone & pos->pieces[colour][PAWN]);
  const int open = popcount(zone & pe->open_files);
  const int half_open = popcount(zone & pe->half_open[colour ^ 1]);
  return (SHELTER_PAWN << pawns) - (SHELTER_OPEN << open) - (SHELTER_HALF_OPEN << half_open) +
         SHELTER_SQUARE_WEIGHT * KingShelter[colour][k];
}

// Shelter matters only while the enemy keeps a rook and a queen.
int king_shelter_term(const Position* pos, const PawnEntry* pe, const PieceCounts& counts, int colour) {
  const int them = colour ^ 1;
  return counts.rooks[them] && pos->pieces[them][QUEEN] ? shelter_value(pos, pe, colour) : 0;
}

namespace {

int piece_share(const Position* pos, const PawnEntry* pe, const PieceCounts& counts, int colour) {
  return rook_file_term(pos, pe, colour) + bishop_pair_term(counts, colour) + minor_balance_term(counts, colour) +
         undeveloped_term(pos, colour) + bishop_mobility_term(pos, colour) + back_rank_term(pos, counts, colour) +
         king_shelter_term(pos, pe, counts, colour);
}

}  // namespace

// Flattened, so that each colour's terms are compiled for that colour.
[[gnu::flatten]] int piece_terms(const Position* pos, const PawnEntry* pe, const PieceCounts& counts) {
  return piece_share(pos, pe, counts, WHITE) - piece_share(pos, pe, counts, BLACK);
}
