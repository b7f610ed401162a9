// Building the attack tables: line directions, sliding lookups, leaper tables.
#include "board/bitboard.h"

#include <cassert>

#include "board/magics.h"
#include "platform/platform.h"

uint8_t line_dir[64][64];
Bitboard line_attacks[64][64][4];
Bitboard knight_attacks[64];
Bitboard king_attacks[64];
Bitboard pawn_attacks[64][2];
Bitboard between_squares[64][64];
Bitboard rook_rays[64];
Bitboard bishop_rays[64];
bool hardware_popcount = false;
SliderLookup rook_lookup[64];
SliderLookup bishop_lookup[64];

namespace {

// Steps of the four directions in file and rank.
constexpr int DIR_FILE[4] = {1, 0, -1, 1};
constexpr int DIR_RANK[4] = {0, 1, 1, 1};

bool on_board(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

void build_line_dir() {
  for (auto& row : line_dir)
    for (auto& d : row) d = NO_LINE;
  for (int a = 0; a < 64; ++a)
    for (int d = 0; d < 4; ++d)
      for (int sense = -1; sense <= 1; sense += 2)
        for (int f = file_of(a) + sense * DIR_FILE[d], r = rank_of(a) + sense * DIR_RANK[d];
             on_board(f, r); f += sense * DIR_FILE[d], r += sense * DIR_RANK[d])
          line_dir[a][make_square(f, r)] = uint8_t(d);
}

// Both rays from sq along d; each ray stops on the first square that is not empty.
Bitboard slow_line_attack(int sq, int d, Bitboard empty) {
  Bitboard result = 0;
  for (int sense = -1; sense <= 1; sense += 2)
    for (int f = file_of(sq) + sense * DIR_FILE[d], r = rank_of(sq) + sense * DIR_RANK[d];
         on_board(f, r); f += sense * DIR_FILE[d], r += sense * DIR_RANK[d]) {
      result |= bit(make_square(f, r));
      if (!(empty & bit(make_square(f, r)))) break;
    }
  return result;
}

void build_line_attacks() {
  for (int sq = 0; sq < 64; ++sq)
    for (int d = 0; d < 4; ++d) {
      const Bitboard mask = line_mask[sq][d];
      Bitboard empty = 0;
      do {  // every subset of the mask, the empty one included
        const Bitboard index = ((empty & mask) * line_mult[sq][d]) >> 58;
        line_attacks[sq][index][d] = slow_line_attack(sq, d, empty);
        empty = (empty - mask) & mask;
      } while (empty);
    }
}

// Leapers from a 10 x 12 mailbox, so that steps off the board land on border cells.
void build_leaper_tables() {
  constexpr int KNIGHT_STEPS[8] = {12, -12, 8, -8, 21, -21, 19, -19};
  constexpr int KING_STEPS[8] = {1, -1, 10, -10, 9, -9, 11, -11};
  constexpr int PAWN_STEPS[2][2] = {{9, 11}, {-9, -11}};
  int mailbox[120];
  for (int& cell : mailbox) cell = -1;
  for (int sq = 0; sq < 64; ++sq) mailbox[(rank_of(sq) + 2) * 10 + file_of(sq) + 1] = sq;

  for (int sq = 0; sq < 64; ++sq) {
    const int cell = (rank_of(sq) + 2) * 10 + file_of(sq) + 1;
    auto target = [&](int step) { return mailbox[cell + step] >= 0 ? bit(mailbox[cell + step]) : 0; };
    knight_attacks[sq] = king_attacks[sq] = 0;
    for (int i = 0; i < 8; ++i) {
      knight_attacks[sq] |= target(KNIGHT_STEPS[i]);
      king_attacks[sq] |= target(KING_STEPS[i]);
    }
    for (int c = 0; c < 2; ++c) pawn_attacks[sq][c] = target(PAWN_STEPS[c][0]) | target(PAWN_STEPS[c][1]);
  }
}

// A slot per occupancy of the inner squares, 2^12 at most for a rook and 2^9 for a bishop.
constexpr int ROOK_SLOTS = 102400, BISHOP_SLOTS = 5248;
Bitboard rook_table[ROOK_SLOTS];
Bitboard bishop_table[BISHOP_SLOTS];

// Every occupancy of each square's inner squares, filled from the line lookups.
void build_slider_lookups(SliderLookup* lookups, const Bitboard* multipliers, int first_dir, Bitboard* table,
                          [[maybe_unused]] const Bitboard* table_end) {
  for (int sq = 0; sq < 64; ++sq) {
    SliderLookup& s = lookups[sq];
    s.mask = line_mask[sq][first_dir] | line_mask[sq][first_dir + 1];
    s.multiplier = multipliers[sq];
    s.shift = 64 - popcount(s.mask);
    s.attacks = table;
    Bitboard occupied = 0;
    do {  // every subset of the mask, the empty one included
      table[((occupied & s.mask) * s.multiplier) >> s.shift] =
          line_attack(sq, first_dir, occupied) | line_attack(sq, first_dir + 1, occupied);
      occupied = (occupied - s.mask) & s.mask;
    } while (occupied);
    table += Bitboard(1) << (64 - s.shift);
  }
  assert(table == table_end);
}

void build_between_squares() {
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      const int d = line_dir[a][b];
      between_squares[a][b] =
          d == NO_LINE ? 0 : line_attack(a, d, bit(b)) & line_attack(b, d, bit(a));
    }
  for (int sq = 0; sq < 64; ++sq) {
    rook_rays[sq] = rook_attacks(sq, 0);
    bishop_rays[sq] = bishop_attacks(sq, 0);
  }
}

}  // namespace

void init_attack_tables() {
  hardware_popcount = cpu_has_popcount() != 0;
  build_line_dir();
  build_line_attacks();
  build_slider_lookups(rook_lookup, ROOK_MAGIC_MULTIPLIERS, 0, rook_table, rook_table + ROOK_SLOTS);
  build_slider_lookups(bishop_lookup, BISHOP_MAGIC_MULTIPLIERS, 2, bishop_table, bishop_table + BISHOP_SLOTS);
  build_leaper_tables();
  build_between_squares();
}
