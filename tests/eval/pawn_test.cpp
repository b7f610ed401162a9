#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "board/bitboard.h"
#include "eval/terms.h"
#include "tests/eval/eval_fixture.h"

namespace {

constexpr Bitboard file_mask(int file) { return FILE_A << file; }
constexpr Bitboard sq(int file, int rank) { return bit(make_square(file, rank)); }

// The definitions square by square: passed when no enemy pawn stands ahead on the same or a
// neighbouring file; weak when no friendly pawn stands on a neighbouring file level or behind.
PawnEntry reference_entry(Bitboard white, Bitboard black) {
  PawnEntry r{};
  const Bitboard pawns[2] = {white, black};
  for (int f = 0; f < 8; ++f) {
    const bool w = white & file_mask(f), b = black & file_mask(f);
    if (!w && !b) r.open_files |= file_mask(f);
    if (b && !w) r.half_open[WHITE] |= file_mask(f);
    if (w && !b) r.half_open[BLACK] |= file_mask(f);
  }
  for (int side = WHITE; side <= BLACK; ++side) {
    const int forward = side == WHITE ? 1 : -1;
    for (int s = 0; s < 64; ++s) {
      if (!(pawns[side] & bit(s))) continue;
      bool passed = true, weak = true;
      for (int t = 0; t < 64; ++t) {
        const int df = file_of(t) - file_of(s), ahead = (rank_of(t) - rank_of(s)) * forward;
        if (df < -1 || df > 1) continue;
        if ((pawns[side ^ 1] & bit(t)) && ahead > 0) passed = false;
        if ((pawns[side] & bit(t)) && df != 0 && ahead <= 0) weak = false;
      }
      if (passed) r.passed[side] |= bit(s);
      if (weak) r.weak[side] |= bit(s);
    }
  }
  return r;
}

// q is in the run when it is in the set, or a square of the set lies behind it on its file
// with every square after that one, up to q, occupied.
Bitboard reference_run(Bitboard set, Bitboard occupied, int step) {
  Bitboard run = set;
  for (Bitboard from = set; from;) {
    for (int q = pop_lowest(&from) + step; q >= 0 && q < 64 && (occupied & bit(q)); q += step) run |= bit(q);
  }
  return run;
}

void expect_same_masks(const PawnEntry& got, const PawnEntry& want, Bitboard w, Bitboard b) {
  EXPECT_EQ(got.open_files, want.open_files) << std::hex << w << " " << b;
  for (int side = WHITE; side <= BLACK; ++side) {
    EXPECT_EQ(got.half_open[side], want.half_open[side]) << std::hex << w << " " << b;
    EXPECT_EQ(got.passed[side], want.passed[side]) << std::hex << w << " " << b;
    EXPECT_EQ(got.weak[side], want.weak[side]) << std::hex << w << " " << b;
  }
}

struct MaskCase {
  const char* fen;
  PawnEntry want;  // key unused
};

TEST(PawnStructure, MasksOfExamples) {
  const Bitboard all = ~Bitboard(0);
  const MaskCase cases[] = {
      {START_FEN, {0, 0, {0, 0}, {0, 0}, {0, 0}}},
      // Level neighbours stop neither: both passed, and both weak.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1",
       {0, all & ~file_mask(3) & ~file_mask(4), {file_mask(3), file_mask(4)}, {sq(4, 4), sq(3, 4)},
        {sq(4, 4), sq(3, 4)}}},
      // b4 is backed by a2 behind it; a2's only neighbour is ahead of it.
      {"4k3/8/8/8/1P6/8/P7/4K3 w - - 0 1",
       {0, all & ~file_mask(0) & ~file_mask(1), {0, file_mask(0) | file_mask(1)}, {sq(0, 1) | sq(1, 3), 0},
        {sq(0, 1), 0}}},
      // Edge files must not wrap: h2 and a5 are strangers.
      {"4k3/8/8/p7/8/8/7P/4K3 w - - 0 1",
       {0, all & ~file_mask(0) & ~file_mask(7), {file_mask(0), file_mask(7)}, {sq(7, 1), sq(0, 4)},
        {sq(7, 1), sq(0, 4)}}},
  };
  for (const MaskCase& c : cases) {
    const Position* pos = &fresh_engine(c.fen)->pos;
    PawnEntry got{};
    pawn_entry_build(pos->pieces[WHITE][PAWN], pos->pieces[BLACK][PAWN], &got);
    expect_same_masks(got, c.want, pos->pieces[WHITE][PAWN], pos->pieces[BLACK][PAWN]);
  }
}

// Random structures against the square-by-square definitions, including the runs.
TEST(PawnStructure, MasksMatchDefinitionsOnRandomStructures) {
  std::mt19937_64 rng(99);
  const Bitboard middle = 0x00ffffffffffff00ull;
  for (int i = 0; i < 3000; ++i) {
    // Sparse and dense structures alike.
    Bitboard w = rng() & rng() & middle, b = rng() & rng() & middle & ~w;
    if (i % 3 == 0) {
      w &= rng();
      b &= rng();
    }
    PawnEntry got{};
    pawn_entry_build(w, b, &got);
    expect_same_masks(got, reference_entry(w, b), w, b);
    const Bitboard occupied = rng() | rng(), set = rng() & rng() & rng();
    EXPECT_EQ(north_run(set, occupied), reference_run(set, occupied, 8)) << std::hex << set << " " << occupied;
    EXPECT_EQ(south_run(set, occupied), reference_run(set, occupied, -8)) << std::hex << set << " " << occupied;
  }
}

TEST(PawnCache, SecondProbeIsACountedHit) {
  EvalRecord* e = fresh_engine("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
  const PawnEntry* first = pawn_probe(e);
  const PawnEntry copy = *first;
  EXPECT_EQ(first->key, e->pos.pawn_key);
  const PawnEntry* second = pawn_probe(e);
  EXPECT_EQ(second, first);
  expect_same_masks(*second, copy, 0, 0);
  EXPECT_EQ(e->stats.pawn_calls, 2u);
  EXPECT_EQ(e->stats.pawn_hits, 1u);
  EXPECT_EQ(e->caches.pawn_cache.used, 1);
}

// Key 0 also marks an empty slot, so a pawnless position is rebuilt on every probe.
TEST(PawnCache, PawnlessKeyZeroNeverHits) {
  EvalRecord* e = fresh_engine("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  ASSERT_EQ(e->pos.pawn_key, 0u);
  for (int i = 0; i < 3; ++i) {
    const PawnEntry* pe = pawn_probe(e);
    EXPECT_EQ(pe->open_files, ~Bitboard(0));
    EXPECT_EQ(pe->passed[WHITE] | pe->passed[BLACK] | pe->weak[WHITE] | pe->weak[BLACK], 0u);
  }
  EXPECT_EQ(e->stats.pawn_calls, 3u);
  EXPECT_EQ(e->stats.pawn_hits, 0u);
  EXPECT_EQ(e->caches.pawn_cache.used, 0);
}

// The pawnless entry fills no slot in the count, yet clearing must still wipe it.
TEST(PawnCache, ClearingWipesTheKeyZeroEntry) {
  EvalRecord* e = fresh_engine("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  const PawnEntry* pe = pawn_probe(e);
  ASSERT_EQ(pe->open_files, ~Bitboard(0));
  ASSERT_EQ(e->caches.pawn_cache.used, 0);
  table_clear(&e->caches.pawn_cache);
  EXPECT_EQ(table_slot<PawnEntry>(e->caches.pawn_cache, 0)->open_files, 0u);
}

struct TermCase {
  const char* fen;
  int passed;  // passed pawn terms, White's view
  int weak;    // weak pawn terms, White's view
};

TEST(PawnTerms, PassedAndWeakPawns) {
  const TermCase cases[] = {
      {START_FEN, 0, 0},
      {"4n2k/4P3/8/8/8/8/8/K7 w - - 0 1", 50, 0},  // 60, less 10 for the knight in front
      {"7k/8/8/4N3/4P3/8/8/K7 w - - 0 1", 30, 0},  // an own piece in front costs nothing
      // A rook's run goes through occupied squares only.
      {"7k/8/8/8/4P3/8/8/K3R3 w - - 0 1", 30, 0},
      {"7k/8/8/8/4P3/4N3/4B3/K3R3 w - - 0 1", 40, 0},
      {"7k/8/8/8/4P3/4n3/4b3/K3R3 w - - 0 1", 40, 0},
      {"7k/8/8/8/4P3/4R3/8/K7 w - - 0 1", 40, 0},
      {"7k/8/8/8/4P3/4r3/8/K7 w - - 0 1", 20, 0},  // Black's rook behind White's pawn
      {"k7/8/8/8/8/3p4/8/7K w - - 0 1", -50, 0},
      {"k7/8/8/8/8/3p4/3N4/7K w - - 0 1", -40, 0},
      {"k7/8/8/8/3r4/3p4/3N4/7K w - - 0 1", -50, 0},
      {"k7/8/8/8/3R4/3p4/8/7K w - - 0 1", -40, 0},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 10, 0},  // weak but passed: no weak term
      // d4 is weak and not passed on a file without black pawns; worse with a piece in front,
      // worse again when that piece is a rook that reaches it.
      {"k7/1p6/2p5/8/3P4/8/8/7K w - - 0 1", -10, -15},
      {"k7/1p6/2p5/3n4/3P4/8/8/7K w - - 0 1", -10, -30},
      {"k7/1p6/2p5/3r4/3P4/8/8/7K w - - 0 1", -10, -40},
      {"k7/1p1p4/2p5/8/3P4/8/8/7K w - - 0 1", -10, 0},     // a black pawn on the file
      {"k7/1p1p4/2p5/3r4/3P4/8/8/7K w - - 0 1", -10, -10},  // the rook still bears on it
      {"7k/8/8/3p4/8/2P5/1P6/K7 w - - 0 1", 10, 15},
      {"7k/8/8/3p4/3N4/2P5/1P6/K7 w - - 0 1", 10, 30},
      {"7k/8/8/3p4/3R4/2P5/1P6/K7 w - - 0 1", 10, 40},
      {"7k/8/8/3p4/3P4/2P5/1P6/K7 w - - 0 1", 10, 0},  // White's pawn in front is no target
  };
  for (const TermCase& c : cases) {
    EvalRecord* e = fresh_engine(c.fen);
    const PawnEntry* pe = pawn_probe(e);
    EXPECT_EQ(white_view([&](int side) { return passed_pawn_terms(&e->pos, pe, side); }), c.passed) << c.fen;
    EXPECT_EQ(white_view([&](int side) { return weak_pawn_terms(&e->pos, pe, side); }), c.weak) << c.fen;
  }
}

}  // namespace
