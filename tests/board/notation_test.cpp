// Move text: every accepted and refused form on input, and the castling forms on output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "board/notation.h"
#include "tests/board/board_helpers.h"

namespace {

using board_test::legal_move;
using board_test::load;

const char* const CHESS960 = "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1";
const char* const PROMOTING = "3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1";

TEST(Notation, ParseMove) {
  struct Case {
    const char* fen;
    const char* text;
    Move expected;
  } cases[] = {
      {START_FEN, "e2e4", 0x831c},
      {START_FEN, "g1f3", build_move(6, 21, EMPTY, KNIGHT)},
      // Every castling form; the two-square king step even without the right.
      {START_FEN, "O-O", CASTLE_WK},
      {START_FEN, "0-0", CASTLE_WK},
      {START_FEN, "e1g1", CASTLE_WK},
      {START_FEN, "e1h1", CASTLE_WK},
      {START_FEN, "O-O-O", CASTLE_WQ},
      {START_FEN, "0-0-0", CASTLE_WQ},
      {START_FEN, "e1c1", CASTLE_WQ},
      {START_FEN, "e1a1", CASTLE_WQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O", CASTLE_BK},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8h8", CASTLE_BK},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "0-0-0", CASTLE_BQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", CASTLE_BQ},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1g1", CASTLE_WK},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1c1", CASTLE_WQ},
      {CHESS960, "b1h1", CASTLE_WK},
      {CHESS960, "b1a1", CASTLE_WQ},
      {CHESS960, "O-O", CASTLE_WK},
      {CHESS960, "b1c1", build_move(1, 2, EMPTY, KING)},
      {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1h1", CASTLE_WK},
      {"4k3/8/8/8/8/8/8/2RK4 w C - 0 1", "d1c1", CASTLE_WQ},
      // Promotions; characters after the fifth are ignored.
      {PROMOTING, "e7d8q", build_move(52, 59, ROOK, PAWN, QUEEN)},
      {PROMOTING, "e7d8r", build_move(52, 59, ROOK, PAWN, ROOK)},
      {PROMOTING, "e7f8b", build_move(52, 61, EMPTY, PAWN, BISHOP)},
      {PROMOTING, "e7f8n", build_move(52, 61, EMPTY, PAWN, KNIGHT)},
      {PROMOTING, "e7d8q+", build_move(52, 59, ROOK, PAWN, QUEEN)},
      {PROMOTING, "e7f8", build_move(52, 61, EMPTY, PAWN)},
      // En passant has no captured type; a double step that can be taken has EP_FLAG.
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3", "d4e3", build_move(27, 20, EMPTY, PAWN)},
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4", build_move(12, 28, EMPTY, PAWN) | EP_FLAG},
      {"3k4/8/8/8/3p4/8/4P3/3RK3 w - - 0 1", "e2e4", build_move(12, 28, EMPTY, PAWN)},
      {"4k3/8/8/4p3/3P4/8/8/4K3 w - - 0 1", "d4e5", build_move(27, 36, PAWN, PAWN)},
      // Two squares back or off the edge are no double step (the text is read, not judged).
      {"4k3/8/p7/8/8/8/8/4K3 b - - 0 1", "a6a8", build_move(40, 56, EMPTY, PAWN)},
      {"4k3/8/8/8/8/P7/8/4K3 w - - 0 1", "a3a1", build_move(16, 0, EMPTY, PAWN)},
      // Refused texts.
      {START_FEN, "", NO_MOVE},
      {START_FEN, "e", NO_MOVE},
      {START_FEN, "e2", NO_MOVE},
      {START_FEN, "e2e", NO_MOVE},
      {START_FEN, "OOO", NO_MOVE},
      {START_FEN, "o-o", NO_MOVE},
      {START_FEN, "0-1", NO_MOVE},
      {START_FEN, "O-O-", NO_MOVE},
      {START_FEN, "e3e4", NO_MOVE},  // no piece on the origin
      {START_FEN, "e7e5", NO_MOVE},  // the opponent's piece
      {START_FEN, "d1e1", NO_MOVE},  // own piece on the target
      {START_FEN, "E2E4", NO_MOVE},
      {START_FEN, "i2i4", NO_MOVE},
      {START_FEN, "e9e4", NO_MOVE},
      {START_FEN, "e2e0", NO_MOVE},
      {START_FEN, "`2`4", NO_MOVE},
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "e1h1", NO_MOVE},   // king takes own rook without the right
      {"4k3/4p3/8/8/8/8/8/4R1K1 w - - 0 1", "e1g1", NO_MOVE},  // a rook on e1 is no king
      {PROMOTING, "e7d8Q", NO_MOVE},
      {PROMOTING, "e7d8k", NO_MOVE},
      {PROMOTING, "e7d8p", NO_MOVE},
      {PROMOTING, "e7d8x", NO_MOVE},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_NO_FATAL_FAILURE(load(&pos, c.fen));
    EXPECT_EQ(parse_move(c.text, &pos), c.expected) << c.fen << " \"" << c.text << '"';
  }
}

// What the reader gives is what the generator gives, so the front end can compare them.
TEST(Notation, ParsedMovesEqualGeneratedMoves) {
  struct Case {
    const char* fen;
    const char* text;
  } cases[] = {
      {START_FEN, "e2e4"},
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4"},
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3", "d4e3"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8"},
      {PROMOTING, "e7d8n"},
      {CHESS960, "b1a1"},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_NO_FATAL_FAILURE(load(&pos, c.fen));
    EXPECT_NE(legal_move(&pos, c.text), NO_MOVE) << c.fen << " " << c.text;
  }
}

TEST(Notation, FormatMove) {
  struct Case {
    const char* fen;
    Move move;
    const char* text[4];  // modes Standard, X-FEN, Chess960, Arena
  } cases[] = {
      {START_FEN, 0x831c, {"e2e4", "e2e4", "e2e4", "e2e4"}},
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", build_move(12, 28, EMPTY, PAWN) | EP_FLAG,
       {"e2e4", "e2e4", "e2e4", "e2e4"}},
      {PROMOTING, build_move(52, 59, ROOK, PAWN, QUEEN), {"e7d8q", "e7d8q", "e7d8q", "e7d8q"}},
      {PROMOTING, build_move(52, 61, EMPTY, PAWN, KNIGHT), {"e7f8n", "e7f8n", "e7f8n", "e7f8n"}},
      {START_FEN, CASTLE_WK, {"e1g1", "e1g1", "e1h1", "O-O"}},
      {START_FEN, CASTLE_WQ, {"e1c1", "e1c1", "e1a1", "O-O-O"}},
      // The colour of the castle code decides, not the side to move.
      {START_FEN, CASTLE_BK, {"e8g8", "e8g8", "e8h8", "O-O"}},
      {START_FEN, CASTLE_BQ, {"e8c8", "e8c8", "e8a8", "O-O-O"}},
      // Off e1 or e8 the two-square form would name no move of the king: king takes rook.
      {CHESS960, CASTLE_WK, {"b1h1", "b1h1", "b1h1", "O-O"}},
      {CHESS960, CASTLE_BQ, {"b8a8", "b8a8", "b8a8", "O-O-O"}},
      {"4k3/8/8/8/8/8/8/2RK4 w C - 0 1", CASTLE_WQ, {"d1c1", "d1c1", "d1c1", "O-O-O"}},
      {"4k3/8/8/8/8/8/8/4KR2 w F - 0 1", CASTLE_WK, {"e1g1", "e1g1", "e1f1", "O-O"}},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_NO_FATAL_FAILURE(load(&pos, c.fen));
    for (int mode = 0; mode < 4; ++mode) {
      char buffer[8];
      std::memset(buffer, 'x', sizeof buffer);
      format_move(buffer, c.move, &pos, mode);
      EXPECT_STREQ(buffer, c.text[mode]) << c.fen << " mode " << mode;
      EXPECT_EQ(buffer[6], 'x') << "wrote past six bytes";
    }
  }
}

TEST(Notation, PrintMoveWritesTheSameText) {
  Position pos;
  ASSERT_NO_FATAL_FAILURE(load(&pos, PROMOTING));
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  print_move(stream, build_move(52, 59, ROOK, PAWN, QUEEN), &pos, FEN_STANDARD);
  print_move(stream, CASTLE_BQ, &pos, FEN_ARENA);
  std::rewind(stream);
  char text[32] = {0};
  ASSERT_NE(std::fgets(text, sizeof text, stream), nullptr);
  std::fclose(stream);
  EXPECT_STREQ(text, "e7d8qO-O-O");
}

}  // namespace
