// Zobrist keys: what goes into the position and pawn keys, and the seeded generator.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "board/keys.h"
#include "board/makemove.h"
#include "board/position.h"
#include "tests/board/board_helpers.h"

namespace {

using board_test::legal_move;
using board_test::load;

// The start position's 32 pieces, from the layout itself rather than from a Position.
uint64_t start_piece_keys(bool pawns_only) {
  constexpr int BACK_RANK[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
  uint64_t key = 0;
  for (int f = 0; f < 8; ++f) {
    key ^= piece_keys[WHITE][PAWN - 1][8 + f] ^ piece_keys[BLACK][PAWN - 1][48 + f];
    if (!pawns_only) key ^= piece_keys[WHITE][BACK_RANK[f] - 1][f] ^ piece_keys[BLACK][BACK_RANK[f] - 1][56 + f];
  }
  return key;
}

TEST(Keys, StartPositionKeyIsItsPiecesAndAllCastlingRights) {
  Position pos;
  set_start_position(&pos);
  EXPECT_EQ(pos.hash_key, start_piece_keys(false) ^ castle_keys[15]);
  EXPECT_EQ(pos.pawn_key, start_piece_keys(true));
}

TEST(Keys, AfterE4OnlyThePawnAndTheSideChange) {
  Position pos;
  set_start_position(&pos);
  const uint64_t start = pos.hash_key, start_pawns = pos.pawn_key;
  make_move(&pos, legal_move(&pos, "e2e4"));
  const uint64_t pawn_move = piece_keys[WHITE][PAWN - 1][12] ^ piece_keys[WHITE][PAWN - 1][28];
  EXPECT_EQ(pos.hash_key, start ^ pawn_move ^ side_key);
  EXPECT_EQ(pos.pawn_key, start_pawns ^ pawn_move);
}

// Pairs of positions that differ in one field only, and the key difference that field makes.
TEST(Keys, OneFieldDifferences) {
  struct Case {
    const char* a;
    const char* b;
    uint64_t hash_diff, pawn_diff;
  } cases[] = {
      // En-passant square set in one of them: ep_key in both keys, whatever the square.
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
       "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3", ep_key, ep_key},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 2", ep_key, ep_key},
      // One key per value of the rights, not one per right.
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", castle_keys[9] ^ castle_keys[0], 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1",
       castle_keys[15] ^ castle_keys[7], 0},
      // Side to move.
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "4k3/8/8/8/8/8/8/4K2R b - - 0 1", side_key, 0},
      // The clocks do not enter the keys.
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "4k3/8/8/8/8/8/8/4K2R w - - 37 90", 0, 0},
  };
  for (const Case& c : cases) {
    Position a, b;
    ASSERT_NO_FATAL_FAILURE(load(&a, c.a));
    ASSERT_NO_FATAL_FAILURE(load(&b, c.b));
    EXPECT_EQ(a.hash_key ^ b.hash_key, c.hash_diff) << c.a;
    EXPECT_EQ(a.pawn_key ^ b.pawn_key, c.pawn_diff) << c.a;
  }
}

struct KeyTables {
  uint64_t side, ep, castle[16], pieces[2][6][64];
};

KeyTables current_keys() {
  KeyTables k;
  k.side = side_key;
  k.ep = ep_key;
  std::memcpy(k.castle, castle_keys, sizeof castle_keys);
  std::memcpy(k.pieces, piece_keys, sizeof piece_keys);
  return k;
}

TEST(Keys, SeedingWithTheSameTicksGivesTheSameKeys) {
  seed_random(0x12345678u, 0x9abcdef0u);
  fill_keys();
  const KeyTables first = current_keys();
  seed_random(0x12345678u, 0x9abcdef0u);
  fill_keys();
  const KeyTables again = current_keys();
  // Another tick reading, with the sign bit set, must give other keys.
  seed_random(0x12345678u, 0x9abcdef1u);
  fill_keys();
  const KeyTables other = current_keys();
  seed_random(0x80000000u, 0x9abcdef0u);
  fill_keys();
  const KeyTables negative = current_keys();

  // Every other test runs on the keys of the test binary's own seeding.
  seed_random(12345, 67890);
  fill_keys();

  EXPECT_EQ(std::memcmp(&first, &again, sizeof first), 0);
  EXPECT_NE(first.side, other.side);
  EXPECT_NE(first.side, negative.side);
  EXPECT_NE(std::memcmp(&first.pieces, &other.pieces, sizeof first.pieces), 0);
}

// Equal keys for different features would make distinct positions collide every time.
TEST(Keys, AllKeysAreDistinctAndNonZero) {
  std::set<uint64_t> seen;
  auto add = [&](uint64_t key) {
    EXPECT_NE(key, 0u);
    EXPECT_TRUE(seen.insert(key).second) << std::hex << key;
  };
  add(side_key);
  add(ep_key);
  for (uint64_t k : castle_keys) add(k);
  for (auto& side : piece_keys)
    for (auto& type : side)
      for (uint64_t k : type) add(k);
  EXPECT_EQ(seen.size(), 2u + 16u + 768u);
}

}  // namespace

namespace {

// The prefetch hint is the key after the move for every move that changes no castling right
// and takes no pawn en passant: checked over the legal moves of random games.
TEST(Keys, HintIsTheKeyAfterOrdinaryMoves) {
  Position pos;
  uint64_t seed = 12345;
  int checked = 0;
  for (int game = 0; game < 20; ++game) {
    load(&pos, "r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 0 1");
    for (int ply = 0; ply < 80; ++ply) {
      const std::vector<Move> moves = board_test::legal_moves(&pos);
      if (moves.empty()) break;
      for (Move m : moves) {
        const bool en_passant = move_piece(m) == PAWN && move_to(m) == pos.ep_square;
        const int rights = pos.castling_info;
        const uint64_t hint = key_after_hint(&pos, m);
        make_move(&pos, m);
        if (!en_passant && pos.castling_info == rights) {
          EXPECT_EQ(hint, pos.hash_key);
          ++checked;
        }
        unmake_move(&pos);
      }
      make_move(&pos, moves[board_test::next_random(&seed) % moves.size()]);
    }
  }
  EXPECT_GT(checked, 10000);
}

}  // namespace
