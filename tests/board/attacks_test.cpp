// Attack tables checked against plain geometry: every square, direction and blocker set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "board/bitboard.h"
#include "tests/board/board_helpers.h"

namespace {

using board_test::next_random;
using board_test::square;
using board_test::squares;

constexpr int DIR_FILE[4] = {1, 0, -1, 1};
constexpr int DIR_RANK[4] = {0, 1, 1, 1};

bool on_board(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// Both rays from sq along d, each up to and including the first square not in `empty`.
Bitboard walk(int sq, int d, Bitboard empty) {
  Bitboard result = 0;
  for (int sense = -1; sense <= 1; sense += 2)
    for (int f = file_of(sq) + sense * DIR_FILE[d], r = rank_of(sq) + sense * DIR_RANK[d]; on_board(f, r);
         f += sense * DIR_FILE[d], r += sense * DIR_RANK[d]) {
      result |= bit(make_square(f, r));
      if (!(empty & bit(make_square(f, r)))) break;
    }
  return result;
}

// Direction of the line through two squares from their file and rank distances.
int geometric_dir(int a, int b) {
  const int df = file_of(b) - file_of(a), dr = rank_of(b) - rank_of(a);
  if (a == b) return NO_LINE;
  if (dr == 0) return 0;
  if (df == 0) return 1;
  if (df == -dr) return 2;
  if (df == dr) return 3;
  return NO_LINE;
}

TEST(Attacks, LineDirections) {
  EXPECT_EQ(line_dir[0][63], 3);
  EXPECT_EQ(line_dir[7][56], 2);
  EXPECT_EQ(line_dir[0][56], 1);
  EXPECT_EQ(line_dir[0][7], 0);
  EXPECT_EQ(line_dir[0][17], NO_LINE);
  EXPECT_EQ(line_dir[28][28], NO_LINE);
  // No wrap-around: h1 and a2 are neighbours by number only.
  EXPECT_EQ(line_dir[7][8], NO_LINE);
  EXPECT_EQ(line_dir[15][8], 0);
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) ASSERT_EQ(line_dir[a][b], geometric_dir(a, b)) << a << " " << b;
}

TEST(Attacks, LineMasksAreTheInnerSquaresOfEachLine) {
  EXPECT_EQ(line_mask[0][0], 0x7eull);
  EXPECT_EQ(line_mask[0][1], 0x1010101010100ull);
  EXPECT_EQ(line_mask[0][2], 0ull);
  EXPECT_EQ(line_mask[0][3], 0x40201008040200ull);
  for (int sq = 0; sq < 64; ++sq)
    for (int d = 0; d < 4; ++d) {
      // The squares that can block a ray: the whole line minus the board edge at each end.
      Bitboard inner = 0;
      for (int sense = -1; sense <= 1; sense += 2) {
        const int df = sense * DIR_FILE[d], dr = sense * DIR_RANK[d];
        for (int f = file_of(sq) + df, r = rank_of(sq) + dr; on_board(f + df, r + dr); f += df, r += dr)
          inner |= bit(make_square(f, r));
      }
      ASSERT_EQ(line_mask[sq][d], inner) << sq << " " << d;
    }
}

// The index of an empty-square set must tell apart every two sets whose attacks differ, and the
// lookup must not see pieces off the line or on its edge squares.
TEST(Attacks, MultipliersSeparateEverySubsetWithOtherAttacks) {
  uint64_t seed = 42;
  for (int sq = 0; sq < 64; ++sq)
    for (int d = 0; d < 4; ++d) {
      const Bitboard mask = line_mask[sq][d];
      std::map<Bitboard, Bitboard> attacks_of_index;
      Bitboard empty = 0;
      do {
        const Bitboard expected = walk(sq, d, empty);
        const Bitboard index = (empty * line_mult[sq][d]) >> 58;
        auto [it, fresh] = attacks_of_index.emplace(index, expected);
        ASSERT_TRUE(fresh || it->second == expected)
            << "square " << sq << " direction " << d << ": two blocker sets share index " << index;
        // Pieces outside the mask (other lines, the line's ends, the slider itself) are noise.
        const Bitboard noise = next_random(&seed) & ~mask;
        ASSERT_EQ(line_attack(sq, d, ~empty), expected) << sq << " " << d;
        ASSERT_EQ(line_attack(sq, d, (~empty & mask) | noise), expected) << sq << " " << d;
        empty = (empty - mask) & mask;
      } while (empty);
    }
}

// The one-lookup rook and bishop attacks against the walks of their two lines, for every
// occupancy of each square's inner squares, with noise beyond them.
TEST(Attacks, SliderLookupsEqualBothLineWalks) {
  uint64_t seed = 7;
  for (int sq = 0; sq < 64; ++sq)
    for (int first_dir : {0, 2}) {
      const Bitboard mask = line_mask[sq][first_dir] | line_mask[sq][first_dir + 1];
      Bitboard occupied = 0;
      do {
        const Bitboard expected = walk(sq, first_dir, ~occupied) | walk(sq, first_dir + 1, ~occupied);
        const Bitboard board = occupied | (next_random(&seed) & ~mask);
        ASSERT_EQ(first_dir == 0 ? rook_attacks(sq, board) : bishop_attacks(sq, board), expected)
            << "square " << sq << " occupancy " << std::hex << board;
        occupied = (occupied - mask) & mask;
      } while (occupied);
    }
}

TEST(Attacks, SliderCases) {
  const Bitboard empty_board = 0;
  EXPECT_EQ(rook_attacks(square("a1"), empty_board), 0x01010101010101feull);
  EXPECT_EQ(popcount(rook_attacks(square("a1"), empty_board)), 14);
  EXPECT_EQ(rook_attacks(square("d4"), squares({"d4", "d6", "f4"})),
            squares({"d5", "d6", "d3", "d2", "d1", "e4", "f4", "c4", "b4", "a4"}));
  EXPECT_EQ(line_attack(square("h1"), 2, empty_board), squares({"g2", "f3", "e4", "d5", "c6", "b7", "a8"}));
  EXPECT_EQ(line_attack(square("h1"), 3, empty_board), 0ull);
  EXPECT_EQ(bishop_attacks(square("c1"), squares({"d2", "b2"})), squares({"b2", "d2"}));
  EXPECT_EQ(queen_attacks(square("h8"), squares({"h7", "g8", "g7"})), squares({"h7", "g8", "g7"}));
}

TEST(Attacks, LeaperTables) {
  EXPECT_EQ(knight_attacks[square("a1")], squares({"b3", "c2"}));
  EXPECT_EQ(king_attacks[square("h8")], squares({"g8", "g7", "h7"}));
  EXPECT_EQ(pawn_attacks[square("e4")][WHITE], squares({"d5", "f5"}));
  EXPECT_EQ(pawn_attacks[square("a2")][BLACK], squares({"b1"}));
  EXPECT_EQ(pawn_attacks[square("h7")][WHITE], squares({"g8"}));
  EXPECT_EQ(pawn_attacks[square("e8")][WHITE], 0ull);
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      const int df = file_of(b) - file_of(a), dr = rank_of(b) - rank_of(a);
      const int adf = std::abs(df), adr = std::abs(dr);
      EXPECT_EQ((knight_attacks[a] >> b) & 1, Bitboard(adf * adr == 2)) << a << " " << b;
      EXPECT_EQ((king_attacks[a] >> b) & 1, Bitboard(a != b && adf <= 1 && adr <= 1)) << a << " " << b;
      EXPECT_EQ((pawn_attacks[a][WHITE] >> b) & 1, Bitboard(adf == 1 && dr == 1)) << a << " " << b;
      EXPECT_EQ((pawn_attacks[a][BLACK] >> b) & 1, Bitboard(adf == 1 && dr == -1)) << a << " " << b;
    }
}

TEST(Attacks, BitHelpers) {
  struct Case {
    Bitboard b;
    int lowest, count;
  } cases[] = {
      {1, 0, 1},
      {0x8000000000000000ull, 63, 1},
      {0x8000000000000001ull, 0, 2},
      {0xffff00000000ffffull, 0, 32},
      {0xffffffffffffffffull, 0, 64},
      {0x0000001000000000ull, 36, 1},
      {0x00ff000000000000ull, 48, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lowest_bit(c.b), c.lowest) << std::hex << c.b;
    EXPECT_EQ(popcount(c.b), c.count) << std::hex << c.b;
    EXPECT_EQ(clear_lowest(c.b), c.b & ~bit(c.lowest)) << std::hex << c.b;
  }
  EXPECT_EQ(popcount(0), 0);
}

}  // namespace
