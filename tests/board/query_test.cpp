// Attack queries, pins, en-passant legality, line segments and static exchange evaluation.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "board/makemove.h"
#include "board/query.h"
#include "tests/board/board_helpers.h"

namespace {

using board_test::legal_move;
using board_test::load;
using board_test::square;
using board_test::squares;

// 1 when lifting the piece on sq would expose the king of `colour` to a slider: the pin
// asked square by square, along the one line from the king, against pinned_pieces' rays.
int is_pinned(const Position* pos, int colour, int sq) {
  const int king = pos->king_square[colour];
  const int d = line_dir[sq][king];
  if (d == NO_LINE) return 0;
  const Bitboard* them = pos->pieces[colour ^ 1];
  const Bitboard sliders = them[QUEEN] | (d >= 2 ? them[BISHOP] : them[ROOK]);
  return (line_attack(king, d, pos->occupied & ~bit(sq)) & sliders) != 0;
}

TEST(Query, AttackersOfBothColours) {
  struct Case {
    const char* fen;
    int colour;
    const char* target;
    Bitboard expected;
  } cases[] = {
      // Pawns attack forward only: the black pawn on c5 does not reach e5, the one on d6 does.
      {"1b1k4/8/3p1p2/2p4r/2NP4/8/7B/4RK2 w - - 0 1", WHITE, "e5", squares({"c4", "d4", "h2", "e1"})},
      {"1b1k4/8/3p1p2/2p4r/2NP4/8/7B/4RK2 w - - 0 1", BLACK, "e5", squares({"d6", "f6", "h5"})},
      {"1b1k4/8/3p1p2/2p4r/2NP4/8/7B/4RK2 w - - 0 1", WHITE, "e2", squares({"e1", "f1"})},
      {"1b1k4/8/3p1p2/2p4r/2NP4/8/7B/4RK2 w - - 0 1", BLACK, "d4", squares({"c5"})},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_NO_FATAL_FAILURE(load(&pos, c.fen));
    EXPECT_EQ(attackers_of(&pos, c.colour, square(c.target)), c.expected) << c.fen << " " << c.target;
  }
}

TEST(Query, PinnedPieces) {
  struct Case {
    const char* fen;
    int colour;
    Bitboard expected;
  } cases[] = {
      // Own pieces pinned along a file, two diagonals; two pieces between and an opposing
      // piece between pin nothing.
      {"4r1k1/8/8/b7/4N2q/8/3B1P2/r1BQK1nr w - - 0 1", WHITE, squares({"e4", "d2", "f2"})},
      {"4r1k1/8/8/b7/4N2q/8/3B1P2/r1BQK1nr w - - 0 1", BLACK, 0},
      // Sliders of the wrong kind for the line pin nothing; a checking slider pins nothing.
      {"4b1k1/8/8/8/4N2r/8/5P2/4K3 w - - 0 1", WHITE, 0},
      {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", WHITE, 0},
      {"4k3/4n3/8/8/8/8/8/4R1K1 b - - 0 1", BLACK, squares({"e7"})},
      {"7k/6p1/8/8/8/8/1Q6/K7 b - - 0 1", BLACK, squares({"g7"})},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_NO_FATAL_FAILURE(load(&pos, c.fen));
    EXPECT_EQ(pinned_pieces(&pos, c.colour, pos.king_square[c.colour]), c.expected) << c.fen;
    // is_pinned answers the same question piece by piece.
    for (Bitboard own = pos.pieces[c.colour][0] & ~pos.pieces[c.colour][KING]; own; own &= own - 1) {
      const int sq = lowest_bit(own);
      EXPECT_EQ(is_pinned(&pos, c.colour, sq), int((c.expected >> sq) & 1)) << c.fen << " square " << sq;
    }
  }
}

// Counted before the double step, from the side making it.
TEST(Query, EnPassantCapturers) {
  struct Case {
    const char* fen;
    const char* passed;
    int expected;
  } cases[] = {
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e3", 1},
      {"4k3/8/8/8/3p1p2/8/4P3/4K3 w - - 0 1", "e3", 2},
      {"4k3/4p3/8/3P1P2/8/8/8/4K3 b - - 0 1", "e6", 2},
      {"4k3/8/8/8/P1p5/8/1P6/4K3 w - - 0 1", "b3", 1},  // an own pawn beside does not count,
      // Pinned off the capture square.
      {"3k4/8/8/8/3p4/8/4P3/3RK3 w - - 0 1", "e3", 0},
      {"8/8/3B4/8/5p2/6k1/4P3/4K3 w - - 0 1", "e3", 0},
      // Pinned, but capturing along the pin line.
      {"8/8/8/6k1/5p2/8/3BP3/4K3 w - - 0 1", "e3", 1},
      // Both pawns leave the capturer's king's rank to a rook or queen; blocked, or no slider.
      {"8/8/8/8/R2p3k/8/4P3/4K3 w - - 0 1", "e3", 0},
      {"8/8/8/8/k2p3Q/8/4P3/4K3 w - - 0 1", "e3", 0},
      {"8/8/8/8/R1Np3k/8/4P3/4K3 w - - 0 1", "e3", 1},
      {"8/8/8/8/k2p4/8/4P3/4K3 w - - 0 1", "e3", 1},
      // One capturer pinned, the other free.
      {"3k4/8/8/8/3p1p2/8/4P3/3RK3 w - - 0 1", "e3", 1},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_NO_FATAL_FAILURE(load(&pos, c.fen));
    EXPECT_EQ(ep_capturers(&pos, square(c.passed)), c.expected) << c.fen;
  }
}

TEST(Query, SegmentsAndBetween) {
  EXPECT_EQ(segment_to(square("h1"), square("f1")), squares({"g1", "f1"}));
  EXPECT_EQ(segment_to(square("f1"), square("h1")), squares({"g1", "h1"}));
  EXPECT_EQ(segment_to(square("g1"), square("g1")), 0ull);
  EXPECT_EQ(segment_to(square("a1"), square("b3")), 0ull);
  EXPECT_EQ(segment_to(square("e4"), square("e5")), squares({"e5"}));
  EXPECT_EQ(segment_to(square("b1"), square("g1")), squares({"c1", "d1", "e1", "f1", "g1"}));
  EXPECT_EQ(squares_between(square("a1"), square("h8")), squares({"b2", "c3", "d4", "e5", "f6", "g7"}));
  EXPECT_EQ(squares_between(square("h1"), square("a8")), squares({"g2", "f3", "e4", "d5", "c6", "b7"}));
  EXPECT_EQ(squares_between(square("e4"), square("e5")), 0ull);
  EXPECT_EQ(squares_between(square("a1"), square("b3")), 0ull);
  EXPECT_EQ(squares_between(square("h2"), square("a3")), 0ull);  // neighbours by number only

  // Every pair: the squares strictly between on a common line, found by stepping.
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      const int df = file_of(b) - file_of(a), dr = rank_of(b) - rank_of(a);
      const bool aligned = a != b && (df == 0 || dr == 0 || df == dr || df == -dr);
      Bitboard between = 0;
      if (aligned) {
        const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        for (int f = file_of(a) + sf, r = rank_of(a) + sr; make_square(f, r) != b; f += sf, r += sr)
          between |= bit(make_square(f, r));
      }
      ASSERT_EQ(squares_between(a, b), between) << a << " " << b;
      ASSERT_EQ(segment_to(a, b), aligned ? between | bit(b) : 0) << a << " " << b;
    }
}

TEST(Query, StaticExchange) {
  struct Case {
    const char* fen;
    const char* move;
    int expected;
  } cases[] = {
      {"4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", "d1d5", 310},
      {"4k3/8/4p3/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 210},
      {"4k3/8/4p3/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", -420},
      {"4k3/8/8/3p4/4P3/8/8/4K3 b - - 0 1", "d5e4", 100},
      {"4k3/8/8/8/n7/8/1P6/2K5 b - - 0 1", "a4b2", -210},
      // A queen taking a pawn that only the king defends: the king may not take back while a
      // second attacker still covers the square.
      {"8/8/4k3/3p4/8/1B6/8/3QK3 w - - 0 1", "d1d5", 100},
      {"8/8/4k3/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -850},
      // En passant: the target square is empty, so the exchange starts from nothing.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", 0},
      // Promotions are not counted.
      {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", 520},
      // A rook behind the capturing rook joins in.
      {"4r1k1/8/8/4p3/8/8/4R3/4R1K1 w - - 0 1", "e2e5", 100},
      {"4r1k1/8/8/4p3/8/8/4R3/6K1 w - - 0 1", "e2e5", -420},
      // ... and so does a bishop behind a capturing pawn.
      {"4k3/8/4p3/3p4/4P3/5B2/8/4K3 w - - 0 1", "e4d5", 100},
      {"4k3/8/4p3/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0},
      // X-rays are looked for on both lines of the kind through the capturer, on the side away
      // from the target by square number: cheap, and the rook on b2 is counted, the one on h2 not.
      {"4r1k1/8/8/4p3/8/8/1R2R3/6K1 w - - 0 1", "e2e5", 100},
      {"4r1k1/8/8/4p3/8/8/4R2R/6K1 w - - 0 1", "e2e5", -420},
      // Qxa1 Rxa1 Rxa1 Rxa1: the queen, once used, must not come back as an x-ray behind c1.
      {"r5k1/r7/8/8/8/2Q5/8/n1R4K w - - 0 1", "c3a1", -640},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_NO_FATAL_FAILURE(load(&pos, c.fen));
    const Move m = legal_move(&pos, c.move);
    ASSERT_NE(m, NO_MOVE) << c.fen << " " << c.move;
    EXPECT_EQ(see(&pos, m), c.expected) << c.fen << " " << c.move;
    EXPECT_EQ(see_at_least_zero(&pos, m), c.expected >= 0) << c.fen << " " << c.move;
  }
}

// The sign-only exchange test cuts the exchange short; it must still agree with see on every
// move of the perft suites' positions and of the positions one move later.
TEST(Query, SeeSignAgreesWithSeeEverywhere) {
  int compared = 0;
  for (const char* suite : {"standard.epd", "chess960.epd", "odd-fen.epd"}) {
    std::ifstream in(std::string(MAVO_TEST_DATA_DIR) + "/perft/" + suite);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      Position pos;
      ASSERT_NO_FATAL_FAILURE(load(&pos, line.substr(0, line.find(';'))));
      const auto compare = [&](Position* p) {
        for (Move m : board_test::legal_moves(p)) {
          if (m <= CASTLE_BQ) continue;
          ASSERT_EQ(see_at_least_zero(p, m), see(p, m) >= 0) << line << " move " << m;
          ++compared;
        }
      };
      compare(&pos);
      for (Move m : board_test::legal_moves(&pos)) {
        make_move(&pos, m);
        compare(&pos);
        unmake_move(&pos);
      }
    }
  }
  EXPECT_GT(compared, 100000);
}

}  // namespace
