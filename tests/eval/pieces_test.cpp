#include <gtest/gtest.h>

#include "board/bitboard.h"
#include "eval/terms.h"
#include "tests/eval/eval_fixture.h"

namespace {

PieceCounts counts_of(const Position* pos) {
  PieceCounts c{};
  for (int side = WHITE; side <= BLACK; ++side) {
    c.rooks[side] = popcount(pos->pieces[side][ROOK]);
    c.bishops[side] = popcount(pos->pieces[side][BISHOP]);
    c.knights[side] = popcount(pos->pieces[side][KNIGHT]);
  }
  return c;
}

TEST(PieceTerms, StartPositionBalancesToTwo) {
  EvalRecord* e = fresh_engine(START_FEN);
  const PawnEntry* pe = pawn_probe(e);
  const PieceCounts c = counts_of(&e->pos);
  for (int side = WHITE; side <= BLACK; ++side) {
    EXPECT_EQ(rook_file_term(&e->pos, pe, side), 0);
    EXPECT_EQ(shelter_value(&e->pos, pe, side), 33);
  }
  // The one asymmetry: White's queen between its rooks is not counted, Black's is.
  EXPECT_EQ(back_rank_term(&e->pos, c, WHITE), -10);
  EXPECT_EQ(back_rank_term(&e->pos, c, BLACK), -12);
  EXPECT_EQ(piece_terms(&e->pos, pe, c), 2);
}

struct ShelterCase {
  const char* fen;
  int term;  // both kings' shelter, White's view
};

TEST(PieceTerms, KingShelter) {
  const ShelterCase cases[] = {
      {"r2qk3/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", 49},  // 40 - 10 - 5 + 24
      {"r2qk3/5p1p/8/8/8/8/5P1P/6K1 w - - 0 1", 19},  // g-file open: 20 - 20 - 5 + 24
      {"r2qk3/5pp1/8/8/8/8/5PPP/6K1 w - - 0 1", 44},  // h-file half open: 40 - 10 - 10 + 24
      {"r2qk3/6pp/8/8/8/8/P5PP/7K w - - 0 1", 25},    // h1: only g2 and h2 in the zone
      {"4K3/8/8/8/8/8/8/r2qk3 w - - 0 1", -10},       // e8: an empty zone
      {"3qk3/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", 0},    // no black rook
      {"r3k3/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", 0},    // no black queen
      {"6k1/5ppp/8/8/8/8/5PPP/R2QK3 w - - 0 1", -49},
  };
  for (const ShelterCase& c : cases) {
    EvalRecord* e = fresh_engine(c.fen);
    const PawnEntry* pe = pawn_probe(e);
    const PieceCounts counts = counts_of(&e->pos);
    EXPECT_EQ(white_view([&](int side) { return king_shelter_term(&e->pos, pe, counts, side); }), c.term) << c.fen;
  }
}

struct CountCase {
  PieceCounts counts;
  int minor_balance, bishop_pair;
};

TEST(PieceTerms, RookAgainstMinorsAndBishopPair) {
  const CountCase cases[] = {
      {{{1, 0}, {0, 1}, {0, 0}}, 100, 0},  // rook against a bishop
      {{{1, 0}, {0, 1}, {0, 1}}, -50, 0},  // rook against two minors
      {{{1, 0}, {0, 0}, {0, 3}}, 0, 0},
      {{{0, 1}, {0, 0}, {1, 0}}, -100, 0},
      {{{0, 1}, {2, 0}, {0, 0}}, 50, 10},
      {{{2, 0}, {0, 1}, {0, 0}}, 0, 0},  // two rooks more: no term
      {{{1, 0}, {0, 0}, {0, 0}}, 0, 0},
      {{{2, 2}, {3, 2}, {1, 2}}, 0, -10},  // three bishops are no pair
      {{{2, 2}, {2, 2}, {2, 2}}, 0, 0},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(white_view([&](int side) { return minor_balance_term(c.counts, side); }), c.minor_balance)
        << c.counts.rooks[0] << c.counts.rooks[1];
    EXPECT_EQ(white_view([&](int side) { return bishop_pair_term(c.counts, side); }), c.bishop_pair)
        << c.counts.bishops[0] << c.counts.bishops[1];
  }
}

struct BoardCase {
  const char* fen;
  int rook_files, undeveloped, mobility, back_rank;
};

TEST(PieceTerms, RookFilesDevelopmentMobilityBackRank) {
  const BoardCase cases[] = {
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 16, 0, 0, 0},
      {"4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", 8, 0, 0, 0},
      {"4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", 0, 0, 0, 0},
      {"r3k3/8/8/8/8/8/8/4K3 w - - 0 1", -16, 0, 0, 0},
      {"r3k3/8/8/8/8/8/P7/4K3 w - - 0 1", -8, 0, 0, 0},
      {"4k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", 0, -20, 14, 0},  // c1 bishop sees b2, a3, d2 to h6
      {"1nb1k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 20, -14, 0},
      {"4k3/8/8/8/4B3/8/8/4K3 w - - 0 1", 0, 0, 26, 0},
      {"4k3/8/8/3p1P2/4B3/8/8/4K3 w - - 0 1", 0, 0, 14, 0},  // enemy d5 counts, own f5 not
      {"4k3/8/8/3P1p2/4b3/8/8/4K3 w - - 0 1", 0, 0, -14, 0},
      {"4k3/8/8/8/8/8/8/RQ1R2K1 w - - 0 1", 32, 0, 0, 0},  // White's queen between: no term
      {"rq1r2k1/8/8/8/8/8/8/4K3 w - - 0 1", -32, 0, 0, 2},  // Black's queen between: +2
      {"4k3/8/8/8/8/8/8/R1K1B2R w - - 0 1", 32, -10, 14, -4},
      {"r1n1k2r/8/8/8/8/8/8/4K3 w - - 0 1", -32, 10, 0, 4},
      {"4k3/8/8/8/8/8/R7/1NK4R w - - 0 1", 32, -10, 0, 0},  // one rook off the first rank
      {"4k3/8/8/8/8/8/8/RNKR3R w - - 0 1", 48, -10, 0, 0},  // three rooks
  };
  for (const BoardCase& c : cases) {
    EvalRecord* e = fresh_engine(c.fen);
    const PawnEntry* pe = pawn_probe(e);
    const PieceCounts counts = counts_of(&e->pos);
    EXPECT_EQ(white_view([&](int side) { return rook_file_term(&e->pos, pe, side); }), c.rook_files) << c.fen;
    EXPECT_EQ(white_view([&](int side) { return undeveloped_term(&e->pos, side); }), c.undeveloped) << c.fen;
    EXPECT_EQ(white_view([&](int side) { return bishop_mobility_term(&e->pos, side); }), c.mobility) << c.fen;
    EXPECT_EQ(white_view([&](int side) { return back_rank_term(&e->pos, counts, side); }), c.back_rank) << c.fen;
  }
}

}  // namespace
