// Making and unmaking single moves of every kind: the position after the move, the undo entry,
// and the exact position after taking it back.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "board/keys.h"
#include "board/makemove.h"
#include "board/position.h"
#include "tests/board/board_helpers.h"

namespace {

using board_test::fen_of;
using board_test::legal_move;
using board_test::load;

TEST(MakeMove, EveryKindOfMove) {
  struct Case {
    const char* fen;
    const char* move;  // "null" for the null move
    const char* after;
    int in_check;
  } cases[] = {
      // 1.e4: no black pawn can take, so no en-passant square.
      {START_FEN, "e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 0},
      // A double step that can be taken sets the square; the next move clears it.
      {"rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 3", "e2e4",
       "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3", 0},
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3", "g8f6",
       "rnbqkb1r/ppp1pppp/5n2/8/3pP3/8/PPPP1PPP/RNBQKBNR w KQkq - 1 4", 0},
      // En passant removes the pawn behind the target.
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3", "d4e3",
       "rnbqkbnr/ppp1pppp/8/8/8/4p3/PPPP1PPP/RNBQKBNR w KQkq - 0 4", 0},
      {"4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 2", "e5d6", "4k3/8/3P4/2P5/8/8/8/4K3 b - - 0 2", 0},
      // Promotions, with and without a capture; taking a castling rook ends that right.
      {"4k2r/6P1/8/8/8/8/8/4K3 w k - 0 1", "g7h8n", "4k2N/8/8/8/8/8/8/4K3 b - - 0 1", 0},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 5 1", "b7b8q", "1Q2k3/8/8/8/8/8/8/4K3 b - - 0 1", 1},
      {"4k3/8/8/8/8/8/6p1/4K2R b K - 0 1", "g2h1q", "4k3/8/8/8/8/8/8/4K2q w - - 0 2", 1},
      // Castling, standard and Chess960, including king and rook trading squares.
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1", 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O", "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 1 2", 0},
      {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "O-O", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1", 0},
      {"4k3/8/8/8/8/8/8/2RK4 w C - 0 1", "O-O-O", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1", 0},
      {"4k3/8/8/8/8/8/8/RK5R w HA - 0 1", "b1a1", "4k3/8/8/8/8/8/8/2KR3R b - - 1 1", 0},
      {"1r4kr/8/8/8/8/8/8/4K3 b hb - 0 1", "O-O", "1r3rk1/8/8/8/8/8/8/4K3 w - - 1 2", 0},
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "O-O", "5k2/8/8/8/8/8/8/5RK1 b - - 1 1", 1},
      // Rights lost by moving the king or a castling rook, or by losing a rook on its square.
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h5", "r3k2r/8/8/7R/8/8/8/R3K3 b Qkq - 1 1", 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1d1", "r3k2r/8/8/8/8/8/8/R2K3R b kq - 1 1", 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", "R3k2r/8/8/8/8/8/8/4K2R b Kk - 0 1", 1},
      {"1r2k1r1/8/8/8/8/8/8/K5R1 w gb - 0 1", "g1g8", "1r2k1R1/8/8/8/8/8/8/K7 b q - 0 1", 1},
      // Discovered check; a move out of check.
      {"4k3/8/8/8/8/8/4N3/4R1K1 w - - 0 1", "e2c3", "4k3/8/8/8/8/2N5/8/4R1K1 b - - 1 1", 1},
      {"4k3/8/8/8/8/8/8/4K2r w - - 7 30", "e1d2", "4k3/8/8/8/8/8/3K4/7r b - - 8 30", 0},
      // The null move passes and drops the en-passant square.
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3", "null",
       "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR w KQkq - 1 4", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.move);
    Position pos;
    ASSERT_NO_FATAL_FAILURE(load(&pos, c.fen));
    Position before;
    std::memcpy(&before, &pos, sizeof pos);
    const Move m = std::string(c.move) == "null" ? NULL_MOVE : legal_move(&pos, c.move);
    ASSERT_NE(m, NO_MOVE);

    make_move(&pos, m);
    EXPECT_EQ(position_is_ok(&pos), 1);
    EXPECT_EQ(fen_of(&pos), c.after);
    EXPECT_EQ(pos.in_check, c.in_check);
    EXPECT_EQ(pos.ply, 1);
    // Rights are lost by their bits only; the squares stay.
    EXPECT_EQ(std::memcmp(pos.castle_squares, before.castle_squares, sizeof pos.castle_squares), 0);
    const UndoEntry& e = pos.history[0];
    EXPECT_EQ(e.move, m);
    EXPECT_EQ(e.hash_key, before.hash_key);
    EXPECT_EQ(e.pawn_key, before.pawn_key);
    EXPECT_EQ(e.posq[WHITE], before.posq[WHITE]);
    EXPECT_EQ(e.posq[BLACK], before.posq[BLACK]);
    EXPECT_EQ(e.halfmove_count, before.halfmove_count);
    EXPECT_EQ(e.ep_square, before.ep_square);
    EXPECT_EQ(e.castling_info, before.castling_info);
    EXPECT_EQ(e.in_check, before.in_check);

    unmake_move(&pos);
    EXPECT_EQ(std::memcmp(&pos, &before, offsetof(Position, history)), 0);
  }
}

// The material and key changes that the board text does not show.
TEST(MakeMove, MaterialAndKeysOfSpecialMoves) {
  Position pos;
  ASSERT_NO_FATAL_FAILURE(load(&pos, "4k2r/6P1/8/8/8/8/8/4K3 w k - 0 1"));
  make_move(&pos, legal_move(&pos, "g7h8n"));
  EXPECT_EQ(pos.material[WHITE], 310);
  EXPECT_EQ(pos.material[BLACK], 0);

  ASSERT_NO_FATAL_FAILURE(load(&pos, "4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 2"));
  const Move ep = legal_move(&pos, "e5d6");
  EXPECT_EQ(move_captured(ep), EMPTY);
  make_move(&pos, ep);
  EXPECT_EQ(pos.material[BLACK], 0);
  EXPECT_EQ(pos.material[WHITE], 200);

  // A double step that can be taken puts ep_key into both keys.
  ASSERT_NO_FATAL_FAILURE(load(&pos, "rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 3"));
  const uint64_t hash = pos.hash_key, pawns = pos.pawn_key;
  const Move double_step = legal_move(&pos, "e2e4");
  EXPECT_TRUE(double_step & EP_FLAG);
  make_move(&pos, double_step);
  const uint64_t pawn_move = piece_keys[WHITE][0][12] ^ piece_keys[WHITE][0][28];
  EXPECT_EQ(pos.hash_key, hash ^ pawn_move ^ ep_key ^ side_key);
  EXPECT_EQ(pos.pawn_key, pawns ^ pawn_move ^ ep_key);

  // The null move changes the keys by the side and the dropped en-passant square only.
  const uint64_t hash2 = pos.hash_key, pawns2 = pos.pawn_key;
  make_move(&pos, NULL_MOVE);
  EXPECT_EQ(pos.hash_key, hash2 ^ ep_key ^ side_key);
  EXPECT_EQ(pos.pawn_key, pawns2 ^ ep_key);
}

// A castle's code is also its right: one bit per side and wing, the wing indexing castle_squares.
TEST(MakeMove, CastleCodesBySideAndWing) {
  struct Case {
    Move code;
    int side, wing;
  } cases[] = {
      {CASTLE_WK, WHITE, ROOK_SHORT},
      {CASTLE_WQ, WHITE, ROOK_LONG},
      {CASTLE_BK, BLACK, ROOK_SHORT},
      {CASTLE_BQ, BLACK, ROOK_LONG},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(castle_code(c.side, c.wing), c.code);
    EXPECT_EQ(castle_side(c.code), c.side) << c.code;
    EXPECT_EQ(castle_wing(c.code), c.wing) << c.code;
    EXPECT_EQ(castle_rights(c.side) & c.code, c.code);
  }
  EXPECT_EQ(castle_rights(WHITE) ^ castle_rights(BLACK), 15u);
}

}  // namespace
