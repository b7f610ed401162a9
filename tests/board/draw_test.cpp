// Draws by repetition and the fifty-move rule, also after the undo stack has been compacted.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "board/draw.h"
#include "board/makemove.h"
#include "board/position.h"
#include "tests/board/board_helpers.h"

namespace {

using board_test::legal_move;
using board_test::legal_moves;
using board_test::load;
using board_test::next_random;

void play(Position* pos, std::initializer_list<const char*> moves) {
  for (const char* text : moves) {
    const Move m = legal_move(pos, text);
    ASSERT_NE(m, NO_MOVE) << text;
    make_move(pos, m);
  }
}

TEST(Draw, KnightShuffleRepeats) {
  Position pos;
  set_start_position(&pos);
  ASSERT_NO_FATAL_FAILURE(play(&pos, {"g1f3", "g8f6", "f3g1"}));
  EXPECT_EQ(search_draw_test(&pos), NO_DRAW);
  ASSERT_NO_FATAL_FAILURE(play(&pos, {"f6g8"}));
  // Back at the start: the search sees the first repetition, a claim needs the third.
  EXPECT_EQ(pos.ply, 4);
  EXPECT_EQ(search_draw_test(&pos), DRAW_REPETITION);
  EXPECT_EQ(claim_draw_test(&pos), NO_DRAW);
  ASSERT_NO_FATAL_FAILURE(play(&pos, {"g1f3"}));
  EXPECT_EQ(search_draw_test(&pos), DRAW_REPETITION);
  EXPECT_EQ(claim_draw_test(&pos), NO_DRAW);
  ASSERT_NO_FATAL_FAILURE(play(&pos, {"g8f6", "f3g1", "f6g8"}));
  EXPECT_EQ(claim_draw_test(&pos), DRAW_REPETITION);

  // Fewer than four reversible plies: never a repetition, whatever the history holds.
  pos.halfmove_count = 3;
  EXPECT_EQ(search_draw_test(&pos), NO_DRAW);
}

TEST(Draw, FiftyMovesComeFirst) {
  Position pos;
  ASSERT_NO_FATAL_FAILURE(load(&pos, "4k1n1/8/8/8/8/8/8/4K1N1 w - - 96 80"));
  ASSERT_NO_FATAL_FAILURE(play(&pos, {"g1f3", "g8f6", "f3g1"}));
  EXPECT_EQ(search_draw_test(&pos), NO_DRAW);
  EXPECT_EQ(claim_draw_test(&pos), NO_DRAW);
  ASSERT_NO_FATAL_FAILURE(play(&pos, {"f6g8"}));
  EXPECT_EQ(pos.halfmove_count, 100);
  EXPECT_EQ(search_draw_test(&pos), DRAW_FIFTY);
  EXPECT_EQ(claim_draw_test(&pos), DRAW_FIFTY);

  ASSERT_NO_FATAL_FAILURE(load(&pos, "4k3/8/8/8/8/8/8/4K3 w - - 100 1"));
  EXPECT_EQ(search_draw_test(&pos), DRAW_FIFTY);
  EXPECT_EQ(claim_draw_test(&pos), DRAW_FIFTY);
  ASSERT_NO_FATAL_FAILURE(load(&pos, "4k3/8/8/8/8/8/8/4K3 w - - 99 1"));
  EXPECT_EQ(search_draw_test(&pos), NO_DRAW);
  EXPECT_EQ(claim_draw_test(&pos), NO_DRAW);
}

// Same pieces, but other rights or another en-passant state: no repetition.
TEST(Draw, RightsAndEnPassantTellPositionsApart) {
  Position pos;
  set_start_position(&pos);
  ASSERT_NO_FATAL_FAILURE(play(&pos, {"g1f3", "g8f6", "h1g1", "f6g8", "g1h1", "g8f6", "f3g1", "f6g8"}));
  EXPECT_EQ(search_draw_test(&pos), NO_DRAW);  // the board of the start, without white's K right
  ASSERT_NO_FATAL_FAILURE(play(&pos, {"g1f3", "g8f6", "f3g1", "f6g8"}));
  EXPECT_EQ(search_draw_test(&pos), DRAW_REPETITION);

  ASSERT_NO_FATAL_FAILURE(load(&pos, "1n2k3/3p4/8/4P3/8/8/8/4K1N1 b - - 0 1"));
  ASSERT_NO_FATAL_FAILURE(play(&pos, {"d7d5"}));
  ASSERT_EQ(pos.ep_square, 43);
  ASSERT_NO_FATAL_FAILURE(play(&pos, {"g1f3", "b8c6", "f3g1", "c6b8"}));
  EXPECT_EQ(search_draw_test(&pos), NO_DRAW);  // d6 could be taken the first time only
  ASSERT_NO_FATAL_FAILURE(play(&pos, {"g1f3", "b8c6", "f3g1", "c6b8"}));
  EXPECT_EQ(search_draw_test(&pos), DRAW_REPETITION);
}

// Nothing before the set-up position counts, whatever the halfmove clock says.
TEST(Draw, HistoryStartsAtTheSetUpPosition) {
  Position pos;
  ASSERT_NO_FATAL_FAILURE(load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 20 1"));
  EXPECT_EQ(search_draw_test(&pos), NO_DRAW);
  EXPECT_EQ(claim_draw_test(&pos), NO_DRAW);
  ASSERT_NO_FATAL_FAILURE(play(&pos, {"g1f3", "g8f6", "f3g1"}));
  EXPECT_EQ(search_draw_test(&pos), NO_DRAW);
  ASSERT_NO_FATAL_FAILURE(play(&pos, {"f6g8"}));
  EXPECT_EQ(search_draw_test(&pos), DRAW_REPETITION);
}

// Long games, with history_make_room before every move as the front end does: both tests must
// agree with a reference that keeps every key of the game.
TEST(Draw, CompactedHistoryFindsTheSameRepetitions) {
  uint64_t seed = 2024;
  Position pos;
  set_start_position(&pos);
  std::vector<uint64_t> keys{pos.hash_key};
  std::vector<Move> played;
  int compactions = 0, found_after_compaction[3] = {0, 0, 0};
  for (int step = 0; step < 12000; ++step) {
    const int ply_before = pos.ply;
    history_make_room(&pos);
    if (pos.ply != ply_before) {
      ++compactions;
      // Room for the search line, and the whole fifty-move window still behind: the kept
      // entries take back the last 100 moves exactly.
      ASSERT_LT(pos.ply, HISTORY_GAME_LIMIT);
      ASSERT_GE(pos.ply, 100);
      Position earlier;
      std::memcpy(&earlier, &pos, sizeof pos);
      for (int k = 1; k <= 100; ++k) {
        unmake_move(&earlier);
        ASSERT_EQ(position_is_ok(&earlier), 1);
        ASSERT_EQ(earlier.hash_key, keys[keys.size() - 1 - k]) << k << " moves back";
      }
    }
    const std::vector<Move> moves = legal_moves(&pos);
    if (moves.empty()) {
      set_start_position(&pos);
      keys.assign(1, pos.hash_key);
      played.clear();
      continue;
    }
    // Moving the last piece back often makes positions recur; otherwise a random move.
    Move m = moves[next_random(&seed) % moves.size()];
    if (played.size() >= 2 && next_random(&seed) % 4 != 0) {
      const Move own = played[played.size() - 2];
      for (Move back : moves)
        if (!move_is_castle(own) && !move_is_castle(back) && move_from(back) == move_to(own) &&
            move_to(back) == move_from(own) && move_piece(back) == move_piece(own) && !move_captured(back) &&
            move_piece(back) != PAWN)
          m = back;
    }
    make_move(&pos, m);
    played.push_back(m);
    keys.push_back(pos.hash_key);

    int repeats = 0;
    const int last = int(keys.size()) - 1;
    for (int back = 2; back <= pos.halfmove_count && last - back >= 0; back += 2)
      repeats += keys[last - back] == keys[last];
    const int hm = pos.halfmove_count;
    const int search = hm < 4 ? NO_DRAW : hm >= 100 ? DRAW_FIFTY : repeats >= 1 ? DRAW_REPETITION : NO_DRAW;
    const int claim = hm >= 100 ? DRAW_FIFTY : repeats >= 2 ? DRAW_REPETITION : NO_DRAW;
    ASSERT_EQ(search_draw_test(&pos), search) << "step " << step;
    ASSERT_EQ(claim_draw_test(&pos), claim) << "step " << step;
    if (compactions) ++found_after_compaction[claim];
  }
  EXPECT_GT(compactions, 2);
  EXPECT_GT(found_after_compaction[DRAW_REPETITION], 10);
  EXPECT_GT(found_after_compaction[NO_DRAW], 10);
}

}  // namespace
