// Legal move generation: exact lists, in generation order, for pins, checks, castling and en
// passant (each list's contents agree with Stockfish's perft, but for one set-up position that
// no game can reach), and the EP_FLAG of double steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/position.h"
#include "board/query.h"
#include "tests/board/board_helpers.h"

namespace {

using board_test::LIST_ROOM;
using board_test::legal_move;
using board_test::legal_moves;
using board_test::legal_texts;
using board_test::load;

TEST(MoveGen, StartPositionInOrder) {
  Position pos;
  set_start_position(&pos);
  EXPECT_EQ(legal_texts(&pos),
            "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 "
            "b1a3 b1c3 g1f3 g1h3");
  for (Move m : legal_moves(&pos)) EXPECT_FALSE(m & EP_FLAG) << std::hex << m;
}

TEST(MoveGen, ExactListsInOrder) {
  struct Case {
    const char* fen;
    const char* moves;  // castling as king takes rook
  } cases[] = {
      // Pins: a file-pinned pawn pushes but does not capture; a diagonally pinned pawn only
      // takes its pinner; a pinned knight, a rank-pinned bishop and a diagonal-pinned rook stay;
      // a pinned queen keeps the pin line.
      {"4k3/4r3/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4e5 e1d1 e1f1 e1d2 e1e2 e1f2"},
      {"4k3/8/8/8/8/p1b5/1P6/K7 w - - 0 1", "b2c3 a1b1 a1a2"},
      {"4k3/8/8/8/3b4/p7/1P6/K7 w - - 0 1", "a1b1 a1a2"},
      {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e1d1 e1f1 e1d2 e1f2"},
      {"4k3/8/8/8/8/8/8/r2BK3 w - - 0 1", "e1f1 e1d2 e1e2 e1f2"},
      {"4k3/8/8/8/8/2b5/3R4/4K3 w - - 0 1", "e1d1 e1f1 e1e2 e1f2"},
      {"4k3/8/8/8/1b6/8/3Q4/4K3 w - - 0 1", "d2b4 d2c3 e1d1 e1f1 e1e2 e1f2"},
      // Checks: double check leaves king moves, captures first; a back-rank checker taken by a
      // pawn gives four promotions; a pinned piece does not block.
      {"4k3/R7/8/8/8/5n2/4n3/r3K3 w - - 0 1", "e1e2 e1f2"},
      {"3r3k/4P3/8/8/8/8/8/3K4 w - - 0 1", "e7d8q e7d8r e7d8b e7d8n d1c1 d1e1 d1c2 d1e2"},
      {"4k3/8/8/8/1b6/8/3B4/r3K3 w - - 0 1", "e1e2 e1f2"},
      {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", "e1e2 e1d1 e1f1"},
      {"7k/b7/8/8/4p3/8/3P4/6K1 w - - 0 1", "d2d4 g1f1 g1h1 g1g2 g1h2"},
      // Castling: refused through or onto an attacked square, allowed with only the rook's path
      // attacked.
      {"r3k2r/8/b7/8/8/8/8/R3K2R w KQkq - 0 1",
       "a1a6 h1h8 a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 h1f1 h1g1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 "
       "e1a1 e1d1 e1d2 e1f2"},
      {"r3k2r/7b/8/8/8/8/8/R3K2R w KQkq - 0 1",
       "a1a8 h1h7 a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 h1f1 h1g1 h1h2 h1h3 h1h4 h1h5 h1h6 "
       "e1h1 e1a1 e1d1 e1f1 e1d2 e1e2 e1f2"},
      {"r3k1r1/8/8/8/8/8/8/R3K2R w KQq - 0 1",
       "a1a8 a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 h1f1 h1g1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 "
       "h1h8 e1a1 e1d1 e1f1 e1d2 e1e2 e1f2"},
      // Chess960: the king already on its destination, shielded only by its own castling rook;
      // the king on g1 needs only f1 empty, whatever attacks f1; king b1 with rook a1 needs
      // c1 and d1 empty and c1 safe; the king may pass over its own rook.
      {"4k3/8/8/8/8/8/8/rRK5 w B - 0 1", "b1a1 c1d1 c1b2 c1c2 c1d2"},
      {"4kr2/8/8/8/8/8/8/6KR w H - 0 1", "h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 g1h1 g1g2 g1h2"},
      {"2r1k3/8/8/8/8/8/8/RK6 w A - 0 1", "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 b1a2 b1b2"},
      {"3rk3/8/8/8/8/8/8/RK6 w A - 0 1", "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 b1a1 b1c1 b1a2 b1b2 b1c2"},
      {"4k3/8/8/8/8/8/8/RK1N4 w A - 0 1",
       "d1b2 d1f2 d1c3 d1e3 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 b1c1 b1a2 b1b2 b1c2"},
      {"4k3/8/8/8/8/8/8/1KR5 w C - 0 1",
       "c1d1 c1e1 c1f1 c1g1 c1h1 c1c2 c1c3 c1c4 c1c5 c1c6 c1c7 c1c8 b1c1 b1a1 b1a2 b1b2 b1c2"},
      // En passant only when really legal: taking the checking pawn; not against a discovered
      // check; not when the captured pawn alone shielded the king; along the capturer's pin
      // line; never when both pawns leave the king's rank.
      {"8/8/8/3pP3/4K3/8/8/k7 w - d6 0 2", "e4d5 e5d6 e4d3 e4e3 e4f3 e4d4 e4f4 e4f5"},
      {"2b1k3/8/8/3pP3/6K1/8/8/8 w - d6 0 2", "e5e6 g4f3 g4g3 g4f4 g4h4 g4g5 g4h5"},
      // A set-up position in check from another pawn than the one that has just moved.
      {"4k3/8/8/3pPp2/6K1/8/8/8 w - d6 0 2", "g4f5 g4f3 g4g3 g4h3 g4f4 g4h4 g4g5 g4h5"},
      {"8/7k/8/8/4Pp2/8/8/1B2K3 b - e3 0 1", "f4f3 h7g6 h7h6 h7g7 h7g8 h7h8"},
      {"8/8/8/6k1/4Pp2/8/3B4/4K3 b - e3 0 1", "f4e3 g5g4 g5h4 g5h5 g5f6 g5g6 g5h6"},
      {"8/8/8/KPp4r/8/8/8/7k w - c6 0 2", "b5b6 a5a4 a5a6 a5b6"},
      {"k7/6b1/8/2PpP3/8/2K5/8/8 w - d6 0 2", "c5d6 c5c6 c3b2 c3c2 c3d2 c3b3 c3d3 c3b4 c3d4"},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_NO_FATAL_FAILURE(load(&pos, c.fen));
    EXPECT_EQ(legal_texts(&pos, FEN_CHESS960), c.moves) << c.fen;
  }
}

// A double step carries EP_FLAG exactly when some pawn can then take it legally.
TEST(MoveGen, DoubleStepFlag) {
  struct Case {
    const char* fen;
    const char* move;
    bool flag;
  } cases[] = {
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4", true},
      {"4k3/4p3/8/3P4/8/8/8/4K3 b - - 0 1", "e7e5", true},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", false},
      // The only capturer is pinned off the capture square, or both pawns leave its king's rank.
      {"3k4/8/8/8/3p4/8/4P3/3RK3 w - - 0 1", "e2e4", false},
      {"8/8/8/8/R2p3k/8/4P3/4K3 w - - 0 1", "e2e4", false},
      // Pinned, but the capture stays on the pin line.
      {"8/8/8/6k1/5p2/8/3BP3/4K3 w - - 0 1", "e2e4", true},
      // A double step that blocks a check.
      {"7k/b7/8/8/4p3/8/3P4/6K1 w - - 0 1", "d2d4", true},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_NO_FATAL_FAILURE(load(&pos, c.fen));
    const Move m = legal_move(&pos, c.move);
    ASSERT_NE(m, NO_MOVE) << c.fen << " " << c.move;
    EXPECT_EQ((m & EP_FLAG) != 0, c.flag) << c.fen << " " << c.move;
  }
}

// A FEN may give a side far more pieces of one kind than a game can, within sixteen pieces a
// side; each must still move.
// The counts are Stockfish's perft 1 and 2.
TEST(MoveGen, CrowdedArmies) {
  struct Case {
    const char* fen;
    int perft1, perft2;
  } cases[] = {
      {"6bk/6pp/8/8/NNN5/NNNNNNNN/8/K7 w - - 0 1", 64, 512},
      {"6bk/6pp/8/8/BBB5/BBBBBBBB/8/K7 w - - 0 1", 76, 443},
      {"6bk/6pp/8/8/RRR5/RRRRRRRR/8/K7 w - - 0 1", 58, 431},
      {"6bk/6pp/8/8/QQQ5/QQQQQQQQ/8/K7 w - - 0 1", 131, 713},
      {"k7/8/nnnnnnnn/nnnnnnn1/8/8/6PP/6BK b - - 0 1", 80, 627},
      {"k7/8/qqqqqqqq/qqqq4/8/8/6PP/6BK b - - 0 1", 127, 676},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_NO_FATAL_FAILURE(load(&pos, c.fen));
    const std::vector<Move> moves = legal_moves(&pos);
    EXPECT_EQ(int(moves.size()), c.perft1) << c.fen;
    int perft2 = 0;
    for (Move m : moves) {
      make_move(&pos, m);
      perft2 += int(legal_moves(&pos).size());
      unmake_move(&pos);
    }
    EXPECT_EQ(perft2, c.perft2) << c.fen;

    // The search's split generators share the per-piece storage.
    ScoredMove buffer[LIST_ROOM];
    MoveList list;
    init_move_list(&list, &pos, buffer);
    list.pinned = pinned_pieces(&pos, pos.side, pos.king_square[pos.side]);
    gen_captures(&list);
    gen_quiets(&list);
    EXPECT_EQ(int(list.end - list.begin), c.perft1) << c.fen;
  }
}

}  // namespace

namespace {

// Quiescence leaves the pushes out where no pawn can promote, keeping only their number.
TEST(MoveGen, PawnPushCountMatchesGeneration) {
  const struct {
    const char* fen;
    bool can_promote;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},  // 16 pushes
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", false},
      // A file-pinned pawn pushes, a diagonally pinned one does not; a blocked double step.
      {"4k3/4r3/8/b7/8/8/3PP1P1/4K1n1 w - - 0 1", false},
      // Blocked pawns, and a double step beside an enemy pawn (it carries EP_FLAG).
      {"4k3/8/8/8/3p4/3P4/2P1P3/4K3 w - - 0 1", false},
      {"4k3/1P6/8/8/8/8/4P3/4K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/6p1/4K3 b - - 0 1", true},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", false},
  };
  for (const auto& c : cases) {
    Position pos;
    load(&pos, c.fen);
    ScoredMove buffer[LIST_ROOM];
    MoveList list;
    init_move_list(&list, &pos, buffer);
    list.pinned = pinned_pieces(&pos, pos.side, pos.king_square[pos.side]);
    EXPECT_EQ(pawn_can_promote(&list), c.can_promote) << c.fen;
    const int counted = count_pawn_pushes(&list);
    gen_pawn_pushes(&list);
    if (!c.can_promote) {
      EXPECT_EQ(counted, int(list.end - list.begin)) << c.fen;
    }
  }
}

}  // namespace
