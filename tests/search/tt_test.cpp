#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "engine/table_memory.h"
#include "search/tt.h"
#include "engine/engine.h"
#include "search/context.h"

namespace {

// 1 MB: 16384 buckets, so keys that agree in their low 14 bits share a bucket.
constexpr uint64_t BUCKETS_1MB = 16384;
constexpr uint64_t same_bucket(uint64_t index, int n) { return index | uint64_t(n + 1) << 32; }

class TT : public ::testing::Test {
 protected:
  static Engine e;
  static SearchContext ctx;  // the position and plies the probes use

  void SetUp() override {
    engine_reset(&e);
    init_search_context(&ctx, &e);
    ASSERT_EQ(table_allocate(&e.tt, 1, sizeof(TTBucket)), 1);
  }
  void TearDown() override { table_free(&e.tt); }

  static void store(uint64_t key, int ply, int depth, int flag, int value, Move move) {
    ctx.pos.hash_key = key;
    tt_store(&ctx, ply, depth, flag, value, move);
  }
  // Probe result; *alpha is updated as tt_probe does, *hash_move gets the ply's hash move.
  static int probe(uint64_t key, int ply, int depth, int* alpha, int beta, Move* hash_move) {
    ctx.pos.hash_key = key;
    ctx.state.plies[ply].moves.hash_move = 0xbadu;  // must always be overwritten
    const int result = tt_probe(&ctx, ply, depth, alpha, beta);
    *hash_move = ctx.state.plies[ply].moves.hash_move;
    return result;
  }
  static const TTEntry* slot(uint64_t key, int i) { return &table_slot<TTBucket>(e.tt, key)->entries[i]; }
};
Engine TT::e;
SearchContext TT::ctx;

TEST(TTSize, TableEntriesRoundsUpToPowerOfTwo) {
  struct Case {
    uint64_t megabytes, entry_size, entries;
  } cases[] = {
      {1, 64, 16384},         {100, 64, 2097152}, {128, 64, 2097152}, {8192, 64, 134217728},
      {3, 64, 65536},         {3, 16, 262144},    {1, 16, 65536},     {8192, 16, uint64_t(1) << 29},
      {0, 64, 1},  // never an empty table
  };
  for (const Case& c : cases)
    EXPECT_EQ(table_entries(c.megabytes, c.entry_size), c.entries) << c.megabytes << " MB, " << c.entry_size;
}

TEST_F(TT, AllocateSetsHandleAndClears) {
  EXPECT_EQ(e.tt.count, BUCKETS_1MB);
  EXPECT_EQ(e.tt.mask, 0x3fffu);
  EXPECT_EQ(e.tt.size_mb, 1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(e.tt.memory) % 64, 0u);

  store(12345, 1, 3, TT_EXACT, 7, 99);
  ASSERT_EQ(table_allocate(&e.tt, 128, sizeof(TTBucket)), 1);
  EXPECT_EQ(e.tt.count, 2097152u);
  EXPECT_EQ(e.tt.mask, 0x1fffffu);
  EXPECT_EQ(e.tt.size_mb, 128);
  EXPECT_EQ(e.tt.used, 0);
  ctx.pos.hash_key = 12345;
  EXPECT_EQ(tt_probe_move(&ctx), 0u);
}

TEST_F(TT, MateScoresAreKeptRelativeToTheStoringNode) {
  struct Case {
    int value, store_ply, raw, read_ply, read;
  } cases[] = {
      {29990, 5, 29994, 3, 29992},   {-29990, 5, -29994, 3, -29992}, {29937, 5, 29941, 3, 29939},
      {-29937, 5, -29941, 3, -29939}, {29936, 5, 29936, 3, 29936},    {-29936, 5, -29936, 3, -29936},
      {0, 9, 0, 2, 0},                {30000, 1, 30000, 20, 29981},   {-30001, 40, -30040, 1, -30040},
  };
  const uint64_t key = 0x5151;
  for (const Case& c : cases) {
    store(key, c.store_ply, 4, TT_EXACT, c.value, 1);
    EXPECT_EQ(tt_value(slot(key, 0)->data), c.raw) << c.value;
    int alpha = -1;
    Move hm;
    EXPECT_EQ(probe(key, c.read_ply, 4, &alpha, 30000, &hm), TT_EXACT);
    EXPECT_EQ(alpha, c.read) << c.value;
  }
}

TEST_F(TT, ProbeResults) {
  struct Case {
    int flag, stored_depth, value, depth, alpha, beta, result;
  } cases[] = {
      {TT_EXACT, 5, 30, 5, 0, 50, TT_EXACT},
      {TT_EXACT, 9, 80, 5, 0, 50, TT_EXACT},  // exact returns even outside the window
      {TT_EXACT, 4, 30, 5, 0, 50, 0},         // too shallow
      {TT_UPPER, 5, -20, 5, -10, 50, TT_UPPER},
      {TT_UPPER, 5, -10, 5, -10, 50, TT_UPPER},  // at alpha still cuts
      {TT_UPPER, 5, 10, 5, 0, 50, TT_AVOID_NULL},
      {TT_UPPER, 8, 10, 5, 0, 50, TT_AVOID_NULL},  // three deeper still hints
      {TT_UPPER, 9, 10, 5, 0, 50, 0},              // four deeper does not
      {TT_UPPER, 5, 50, 5, 0, 50, 0},              // not below beta
      {TT_UPPER, 4, -20, 5, -10, 50, TT_AVOID_NULL},  // shallow: never cuts, may hint
      {TT_UPPER, 4, 60, 5, -10, 50, 0},
      {TT_LOWER, 5, 60, 5, 0, 50, TT_LOWER},
      {TT_LOWER, 5, 50, 5, 0, 50, TT_LOWER},  // at beta still cuts
      {TT_LOWER, 5, 40, 5, 0, 50, 0},
      {TT_LOWER, 4, 60, 5, 0, 50, 0},
  };
  const uint64_t key = 0xabcdef;
  const Move move = 0xdeadbeefu;  // the field holds all 32 bits
  for (const Case& c : cases) {
    store(key, 3, c.stored_depth, c.flag, c.value, move);
    int alpha = c.alpha;
    Move hm;
    EXPECT_EQ(probe(key, 3, c.depth, &alpha, c.beta, &hm), c.result)
        << "flag " << c.flag << " depth " << c.stored_depth << " value " << c.value;
    EXPECT_EQ(hm, move);
    EXPECT_EQ(alpha, c.result == TT_EXACT ? c.value : c.alpha);
  }
}

TEST_F(TT, HintJudgesTheStoredMateScore) {
  // Stored at ply 1 as 29990; read at ply 30 it is 29961, below beta, but the hint looks at 29990.
  store(77, 1, 6, TT_UPPER, 29990, 5);
  int alpha = 29950;
  Move hm;
  EXPECT_EQ(probe(77, 30, 6, &alpha, 29970, &hm), 0);
  EXPECT_EQ(probe(77, 30, 6, &alpha, 29991, &hm), TT_AVOID_NULL);
}

TEST_F(TT, StoreWithoutMoveKeepsTheOldMove) {
  const uint64_t key = 0x4242;
  store(key, 2, 6, TT_LOWER, 120, 321);
  store(key, 2, 7, TT_UPPER, -40, 0);
  int alpha = 0;
  Move hm;
  EXPECT_EQ(probe(key, 2, 7, &alpha, 100, &hm), TT_UPPER);
  EXPECT_EQ(hm, 321u);
  ctx.pos.hash_key = key;
  EXPECT_EQ(tt_probe_move(&ctx), 321u);
  EXPECT_EQ(tt_depth(slot(key, 0)->data), 7);
  EXPECT_EQ(e.tt.used, 1);  // updated in place
}

TEST_F(TT, SharedBucketKeepsPositionsApart) {
  const uint64_t a = same_bucket(0x1234, 0), b = same_bucket(0x1234, 1), c = same_bucket(0x1234, 2);
  store(a, 1, 4, TT_EXACT, 100, 11);
  store(b, 1, 4, TT_LOWER, 200, 22);
  EXPECT_EQ(slot(a, 0)->key, a);
  EXPECT_EQ(slot(a, 1)->key, b);

  int alpha = 0;
  Move hm;
  EXPECT_EQ(probe(a, 1, 4, &alpha, 300, &hm), TT_EXACT);
  EXPECT_EQ(alpha, 100);
  EXPECT_EQ(hm, 11u);
  alpha = 0;
  EXPECT_EQ(probe(b, 1, 4, &alpha, 150, &hm), TT_LOWER);
  EXPECT_EQ(hm, 22u);
  EXPECT_EQ(probe(c, 1, 0, &alpha, 150, &hm), 0);
  EXPECT_EQ(hm, 0u);
  ctx.pos.hash_key = c;
  EXPECT_EQ(tt_probe_move(&ctx), 0u);
}

TEST_F(TT, ReplacementPrefersOldThenShallow) {
  struct Case {
    int seq[4], depth[4], victim;
  } cases[] = {
      {{1, 1, 1, 1}, {5, 3, 7, 3}, 1},  // all current: shallowest, earlier on ties
      {{1, 1, 0, 1}, {5, 3, 9, 4}, 2},  // an older entry goes first even when deeper
      {{0, 0, 1, 0}, {6, 4, 1, 4}, 1},  // shallowest of the older ones
      {{0, 1, 1, 1}, {70, 5, 2, 8}, 2},  // older but 64 deep or more: kept
      {{0, 1, 1, 1}, {63, 5, 2, 8}, 0},
  };
  const uint64_t index = 0x2a5;
  for (const Case& c : cases) {
    table_clear(&e.tt);
    for (int i = 0; i < 4; ++i) {
      e.tt_seq = c.seq[i];
      store(same_bucket(index, i), 1, c.depth[i], TT_LOWER, 10 * i, Move(100 + i));
    }
    ASSERT_EQ(e.tt.used, 4);
    e.tt_seq = 1;
    const uint64_t fresh = same_bucket(index, 9);
    store(fresh, 1, 1, TT_UPPER, -5, 0);
    EXPECT_EQ(e.tt.used, 4);
    for (int i = 0; i < 4; ++i) {
      const uint64_t expected = i == c.victim ? fresh : same_bucket(index, i);
      EXPECT_EQ(slot(index, i)->key, expected) << "victim " << c.victim << " slot " << i;
    }
    // The newcomer stored no move, so it inherits the one it displaced.
    EXPECT_EQ(tt_move(slot(index, c.victim)->data), Move(100 + c.victim));
  }
}

TEST_F(TT, PositionInFullBucketIsUpdatedInPlace) {
  const uint64_t index = 0x777;
  for (int i = 0; i < 4; ++i) store(same_bucket(index, i), 1, 20 - i, TT_EXACT, i, Move(1 + i));
  e.tt_seq = 3;
  store(same_bucket(index, 0), 1, 2, TT_UPPER, 0, 0);  // shallower and newer, still in slot 0
  for (int i = 0; i < 4; ++i) EXPECT_EQ(slot(index, i)->key, same_bucket(index, i));
  EXPECT_EQ(tt_depth(slot(index, 0)->data), 2);
  EXPECT_EQ(tt_seq_of(slot(index, 0)->data), 3);
}

TEST_F(TT, HashfullCountsFilledEntries) {
  EXPECT_EQ(tt_hashfull(&e), 0.0);
  for (uint64_t b = 0; b < BUCKETS_1MB; ++b) store(same_bucket(b, 0), 1, 1, TT_EXACT, 0, 1);
  EXPECT_EQ(tt_hashfull(&e), 250.0);
  for (uint64_t b = 0; b < BUCKETS_1MB; ++b) store(same_bucket(b, 0), 1, 2, TT_EXACT, 0, 1);
  EXPECT_EQ(tt_hashfull(&e), 250.0);  // rewriting an entry is not a new one
  for (int n = 1; n < 5; ++n)
    for (uint64_t b = 0; b < BUCKETS_1MB; ++b) store(same_bucket(b, n), 1, 1, TT_EXACT, 0, 1);
  EXPECT_EQ(tt_hashfull(&e), 1000.0);  // the fifth round replaces, it does not add
  table_clear(&e.tt);
  EXPECT_EQ(tt_hashfull(&e), 0.0);
  for (uint64_t b : {uint64_t(0), BUCKETS_1MB - 1}) {  // the clearing reaches the last bucket too
    ctx.pos.hash_key = same_bucket(b, 2);  // stored in the third round, still there
    EXPECT_EQ(tt_probe_move(&ctx), 0u) << b;
  }
}

TEST_F(TT, NoTableMeansMissesAndNoStores) {
  table_free(&e.tt);
  table_free(&e.tt);
  EXPECT_EQ(e.tt.memory, nullptr);
  store(9, 1, 5, TT_EXACT, 10, 3);
  table_clear(&e.tt);
  int alpha = 4;
  Move hm;
  EXPECT_EQ(probe(9, 1, 1, &alpha, 50, &hm), 0);
  EXPECT_EQ(hm, 0u);
  EXPECT_EQ(alpha, 4);
  EXPECT_EQ(tt_probe_move(&ctx), 0u);
  EXPECT_EQ(tt_hashfull(&e), 0.0);
}

TEST_F(TT, ImpossibleSizeFailsWithoutTable) {
  store(9, 1, 5, TT_EXACT, 10, 3);
  EXPECT_EQ(table_allocate(&e.tt, INT_MAX, sizeof(TTBucket)), 0);
  EXPECT_EQ(e.tt.memory, nullptr);
  EXPECT_EQ(e.tt.size_mb, INT_MAX);
  EXPECT_EQ(tt_hashfull(&e), 0.0);
  ctx.pos.hash_key = 9;
  EXPECT_EQ(tt_probe_move(&ctx), 0u);
}

}  // namespace
