#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/query.h"
#include "board/pst.h"
#include "platform/platform.h"
#include "tests/eval/eval_fixture.h"

namespace {

TEST(EvalDriver, StartPositionScoresTwoForWhite) {
  EvalRecord* e = fresh_engine(START_FEN);
  EXPECT_EQ(evaluate_full(e), 2);
  e = fresh_engine("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(evaluate_full(e), -2);
}

struct ScoreCase {
  const char* fen;
  int score;  // for the side to move
};

// Bare king against pieces without pawns: drawn material scores 0, mating material is pushed
// towards the edge (or the bishop's corner), from the side to move's point of view.
TEST(EvalDriver, BareKingRules) {
  const ScoreCase cases[] = {
      {"8/8/8/3k4/8/8/8/4K3 w - - 0 1", 0},
      {"8/8/8/3k4/8/8/8/2B1K3 w - - 0 1", 0},
      {"8/8/8/3k4/8/8/8/1N2K3 b - - 0 1", 0},
      {"8/8/8/3k4/8/8/8/1N2KN2 w - - 0 1", 0},
      {"8/8/8/3k4/8/8/8/1BB1KB2 w - - 0 1", 0},   // three bishops, no knight
      {"k7/8/8/8/8/8/8/2B1KB2 w - - 0 1", 726},   // two bishops, bare king in a corner
      {"8/8/8/8/4k3/8/8/2B1KB2 w - - 0 1", 630},  // ... and in the centre
      {"8/8/8/8/8/8/8/2B1KB1k b - - 0 1", -726},
      {"8/8/8/8/8/8/1r6/K6k w - - 0 1", -616},    // rook, White is the bare side
      {"8/8/8/4k3/8/8/8/Q3K3 b - - 0 1", -950},
      {"7k/8/8/8/8/8/8/1B1NKB2 w - - 0 1", 1036},  // two bishops and a knight: edge rule
      // Bishop and knight: light bishop (d1) drives to a8/h1, dark bishop (c1) to a1/h8.
      {"k7/8/8/8/8/8/8/3BK1N1 w - - 0 1", 761},
      {"7k/8/8/8/8/8/8/3BK1N1 w - - 0 1", 649},
      {"k7/8/8/8/8/8/8/2B1K1N1 w - - 0 1", 649},
      {"7k/8/8/8/8/8/8/2B1K1N1 w - - 0 1", 761},
      {"8/8/8/8/8/3k4/8/2B1K1N1 w - - 0 1", 709},  // d3 is one of the irregular dark squares
      {"4k3/8/8/8/8/8/8/K3b2n w - - 0 1", -761},  // Black's dark bishop, White's king on a1
      {"4k3/8/8/8/8/8/8/K3b2n b - - 0 1", 761},
      {"4k3/8/8/8/8/8/8/n3b2K w - - 0 1", -649},
      {"4k3/8/8/8/8/8/n7/3b3K w - - 0 1", -761},  // light bishop, king on h1
  };
  for (const ScoreCase& c : cases) {
    EvalRecord* e = fresh_engine(c.fen);
    EXPECT_EQ(evaluate_full(e), c.score) << c.fen;
    EXPECT_EQ(e->stats.pawn_calls, 0u) << c.fen;
    const EvalCacheEntry& slot = *table_slot<EvalCacheEntry>(e->caches.eval_cache, e->pos.hash_key);
    EXPECT_EQ(slot.key, e->pos.hash_key) << c.fen;
    EXPECT_EQ(slot.score, e->pos.side == WHITE ? c.score : -c.score) << c.fen;
  }
}

// A lone king facing pawns is no bare-king case: the full evaluation runs.
TEST(EvalDriver, BareKingAgainstPawnsRunsFullEvaluation) {
  const char* fens[] = {"8/8/8/3k4/8/8/4P3/4K3 w - - 0 1", "8/8/8/3k4/8/8/4P3/R3K3 b - - 0 1",
                        "8/4p3/8/3k4/8/8/8/4K3 w - - 0 1"};
  for (const char* fen : fens) {
    EvalRecord* e = fresh_engine(fen);
    evaluate_full(e);
    EXPECT_EQ(e->stats.pawn_calls, 1u) << fen;
  }
}

struct LazyCase {
  const char* fen;
  int alpha, beta;
  bool lazy;
  int material;  // side to move's material balance
};

// The lazy exit answers with the material balance, strictly beyond a bishop's margin,
// unless the window is open at both ends; it stores nothing and probes nothing.
TEST(EvalDriver, LazyExit) {
  const char* white_knight_down = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/R1BQKBNR b KQkq - 0 1";
  const LazyCase cases[] = {
      {START_FEN, 316, 400, true, 0},
      {START_FEN, 315, 400, false, 0},
      {START_FEN, -400, -316, true, 0},
      {START_FEN, -400, -315, false, 0},
      {white_knight_down, -2000, -1999, true, 310},
      {white_knight_down, 626, 700, true, 310},
      {white_knight_down, 625, 700, false, 310},
      {white_knight_down, -30000, -20000, true, 310},  // one end open is not enough
      {white_knight_down, -MATE_BOUND, MATE_BOUND, false, 310},
  };
  for (const LazyCase& c : cases) {
    EvalRecord* e = fresh_engine(c.fen);
    const int score = evaluate(e, c.alpha, c.beta);
    const EvalCacheEntry& slot = *table_slot<EvalCacheEntry>(e->caches.eval_cache, e->pos.hash_key);
    EXPECT_EQ(e->stats.eval_calls, 1u);
    EXPECT_EQ(e->stats.eval_hits, 0u);
    if (c.lazy) {
      EXPECT_EQ(score, c.material) << c.fen << " " << c.alpha;
      EXPECT_EQ(slot.key, 0u) << c.fen << " " << c.alpha;
      EXPECT_EQ(e->stats.pawn_calls, 0u);
    } else {
      EXPECT_EQ(slot.key, e->pos.hash_key) << c.fen << " " << c.alpha;
      EXPECT_EQ(e->stats.pawn_calls, 1u);
    }
  }
}

TEST(EvalCache, SecondEvaluationIsACountedHit) {
  EvalRecord* e = fresh_engine("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4");
  const int first = evaluate_full(e);
  EXPECT_EQ(e->stats.eval_hits, 0u);
  EXPECT_EQ(e->stats.pawn_calls, 1u);
  EXPECT_EQ(evaluate_full(e), first);
  EXPECT_EQ(e->stats.eval_calls, 2u);
  EXPECT_EQ(e->stats.eval_hits, 1u);
  EXPECT_EQ(e->stats.pawn_calls, 1u);  // a hit scores before any pawn work
  EXPECT_EQ(e->caches.eval_cache.used, 1);
}

// With every key in one slot, each evaluation replaces the last, and going back recomputes.
TEST(EvalCache, SharedSlotIsReplaced) {
  const char* a = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4";
  const char* b = "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2";
  EvalRecord* e = fresh_engine(a);
  const uint32_t mask = e->caches.eval_cache.mask;
  e->caches.eval_cache.mask = 0;
  const int score_a = evaluate_full(e);
  set_fen(e, b);
  const int score_b = evaluate_full(e);
  EXPECT_EQ(static_cast<EvalCacheEntry*>(e->caches.eval_cache.memory)[0].key, e->pos.hash_key);
  set_fen(e, a);
  EXPECT_EQ(evaluate_full(e), score_a);
  EXPECT_EQ(e->stats.eval_hits, 0u);
  set_fen(e, b);
  EXPECT_EQ(evaluate_full(e), score_b);
  EXPECT_EQ(e->stats.eval_hits, 0u);
  EXPECT_EQ(evaluate_full(e), score_b);
  EXPECT_EQ(e->stats.eval_hits, 1u);
  e->caches.eval_cache.mask = mask;
  table_clear(&e->caches.eval_cache);
}

// Along random games: whatever the caches hold, the answer equals a fresh computation, and
// the same placement with the other side to move (a null move) gives the negated score,
// computed afresh and from the cache.
TEST(EvalCache, CachedResultsEqualFreshOnes) {
  const std::vector<std::string> fens = playout_fens(20, 200, 7);
  EvalRecord* e = fresh_engine(START_FEN);
  int checked_other_side = 0;
  for (const std::string& fen : fens) {
    set_fen(e, fen);
    *table_slot<EvalCacheEntry>(e->caches.eval_cache, e->pos.hash_key) = EvalCacheEntry{};
    const int with_pawn_cache = evaluate_full(e);  // the pawn entry may be an old one
    const uint32_t hits = e->stats.eval_hits;
    EXPECT_EQ(evaluate_full(e), with_pawn_cache) << fen;
    EXPECT_EQ(e->stats.eval_hits, hits + 1) << fen;
    forget_position(e);
    const int fresh = evaluate_full(e);
    EXPECT_EQ(fresh, with_pawn_cache) << fen;
    if (e->pos.in_check) continue;
    make_move(&e->pos, NULL_MOVE);
    forget_position(e);
    EXPECT_EQ(evaluate_full(e), -fresh) << fen;
    EXPECT_EQ(evaluate_full(e), -fresh) << fen;
    unmake_move(&e->pos);
    ++checked_other_side;
  }
  EXPECT_GT(checked_other_side, 3000);
}

// The variant compiled for the popcnt instruction scores every position as the generic one.
TEST(EvalDriver, PopcountVariantsAgree) {
  if (!cpu_has_popcount()) GTEST_SKIP() << "the processor has no popcnt instruction";
  const bool chosen = hardware_popcount;
  EvalRecord* e = fresh_engine(START_FEN);
  for (const std::string& fen : playout_fens(10, 200, 11)) {
    set_fen(e, fen);
    int scores[2];
    for (bool hardware : {false, true}) {
      hardware_popcount = hardware;
      forget_position(e);
      scores[hardware] = evaluate_full(e);
    }
    EXPECT_EQ(scores[0], scores[1]) << fen;
  }
  hardware_popcount = chosen;
}

TEST(EvalCache, AllocationSizesAndRelease) {
  EvalRecord* e = eval_engine();
  struct Case {
    TableHandle* table;
    int megabytes;
    size_t entry_size;
    uint32_t count;
  } cases[] = {
      {&e->caches.eval_cache, 3, sizeof(EvalCacheEntry), 262144},
      {&e->caches.eval_cache, 1, sizeof(EvalCacheEntry), 65536},
      {&e->caches.pawn_cache, 1, sizeof(PawnEntry), 16384},
      {&e->caches.pawn_cache, 8, sizeof(PawnEntry), 131072},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(table_allocate(c.table, c.megabytes, c.entry_size), 1) << c.megabytes << " MB";
    EXPECT_EQ(c.table->count, c.count);
    EXPECT_EQ(c.table->mask, c.count - 1);
    EXPECT_EQ(c.table->size_mb, c.megabytes);
  }
  // A size that cannot be had leaves no table behind, and evaluation goes on without one.
  EXPECT_EQ(table_allocate(&e->caches.eval_cache, 0, sizeof(EvalCacheEntry)), 0);
  EXPECT_EQ(e->caches.eval_cache.memory, nullptr);
  EXPECT_EQ(e->caches.eval_cache.size_mb, 0);
  EXPECT_EQ(table_allocate(&e->caches.pawn_cache, -1, sizeof(PawnEntry)), 0);
  EXPECT_EQ(e->caches.pawn_cache.memory, nullptr);
  set_fen(e, START_FEN);
  EXPECT_EQ(evaluate_full(e), 2);
  EXPECT_EQ(evaluate_full(e), 2);
  table_free(&e->caches.eval_cache);
  table_free(&e->caches.eval_cache);  // harmless twice
  table_free(&e->caches.pawn_cache);
  ASSERT_EQ(table_allocate(&e->caches.eval_cache, DEFAULT_EVAL_CACHE_MB, sizeof(EvalCacheEntry)), 1);
  ASSERT_EQ(table_allocate(&e->caches.pawn_cache, DEFAULT_PAWN_CACHE_MB, sizeof(PawnEntry)), 1);
}

// Back-rank term asymmetry: Black's queen between its two rooks on the eighth rank counts,
// White's between its rooks on the first rank does not. Returns the queens so placed.
int queens_between_back_rank_rooks(const Position* pos, int side) {
  const Bitboard rooks = pos->pieces[side][ROOK];
  const Bitboard rank = side == WHITE ? 0xffull : 0xffull << 56;
  if (popcount(rooks) != 2 || (rooks & rank) != rooks) return 0;
  const int a = lowest_bit(rooks), b = lowest_bit(clear_lowest(rooks));
  return popcount(squares_between(a, b) & pos->pieces[side][QUEEN]);
}

bool bare_king_case(const Position* pos) {
  return (pos->material[WHITE] == 0 && !pos->pieces[BLACK][PAWN]) ||
         (pos->material[BLACK] == 0 && !pos->pieces[WHITE][PAWN]);
}

// Bishop and knight against a bare king: the irregular CornerDark squares make it
// asymmetric, so such positions are left out.
bool bishop_knight_case(const Position* pos) {
  for (int strong = WHITE; strong <= BLACK; ++strong) {
    const Bitboard* p = pos->pieces[strong];
    if (pos->material[strong ^ 1] == 0 && !p[PAWN] && !p[ROOK] && !p[QUEEN] && p[KNIGHT] && p[BISHOP] &&
        popcount(p[BISHOP]) != 2)
      return true;
  }
  return false;
}

// The colour-flipped position scores the same for its side to move, up to the back-rank
// asymmetry, which is computed here by its own rule: with s the score from White's view,
// s(flipped) = -s + 2 x (queens between Black's rooks + queens between White's rooks).
TEST(EvalSymmetry, FlippedPositionScoresTheSame) {
  std::vector<std::string> fens = playout_fens(40, 300, 2024);
  fens.push_back(START_FEN);
  EvalRecord* e = fresh_engine(START_FEN);
  int checked = 0, corrected = 0, bare = 0, skipped = 0;
  for (const std::string& fen : fens) {
    set_fen(e, fen);
    if (bishop_knight_case(&e->pos)) {
      ++skipped;
      continue;
    }
    int correction = 0;
    if (!bare_king_case(&e->pos)) {
      correction = 2 * (queens_between_back_rank_rooks(&e->pos, WHITE) + queens_between_back_rank_rooks(&e->pos, BLACK));
    } else {
      ++bare;
    }
    const int score = evaluate_full(e);
    const int white_view = e->pos.side == WHITE ? score : -score;
    const std::string flipped = flipped_fen(&e->pos);
    set_fen(e, flipped);
    const int flipped_score = evaluate_full(e);
    const int flipped_white_view = e->pos.side == WHITE ? flipped_score : -flipped_score;
    EXPECT_EQ(flipped_white_view, -white_view + correction) << fen << "  flipped: " << flipped;
    ++checked;
    corrected += correction != 0;
  }
  EXPECT_GT(checked, 10000);
  EXPECT_GT(corrected, 100);
  EXPECT_GT(bare, 100);
  EXPECT_LT(skipped, checked / 20);
}

}  // namespace
