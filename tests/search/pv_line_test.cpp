// The reported line extended from the transposition table: followed while each stored move
// is legal, stopped at a repetition, a missing entry or an illegal move, and the position
// left as it was. A mate line's tail solved again is written only when a mate is found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "engine/engine.h"
#include "eval/eval.h"
#include "search/context.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

Engine shared;    // large, as in the front ends
SearchContext e;  // searching in it

// Stores each move of the sequence (from the start position) as the stored move of the
// position it is played in, until a "-" (no entry); "x/y" stores x and plays y.
void store_line(const std::vector<std::string>& moves) {
  static ScoredMove buffer[MAX_MOVES];
  set_start_position(&e.pos);
  for (const std::string& text : moves) {
    if (text == "-") break;
    const size_t slash = text.find('/');
    tt_store(&e, 0, 5, TT_EXACT, 0, parse_move(text.substr(0, slash).c_str(), &e.pos));
    const Move m = parse_move(text.substr(slash == std::string::npos ? 0 : slash + 1).c_str(), &e.pos);
    if (!is_legal_move(&e.pos, m, buffer)) break;
    make_move(&e.pos, m);
  }
  set_start_position(&e.pos);
}

// The line {first, second} with `first` made, extended; as texts from the start position.
std::vector<std::string> extended(const char* first, const char* second) {
  Move line[MAX_PLY] = {};
  line[0] = parse_move(first, &e.pos);
  make_move(&e.pos, line[0]);
  line[1] = second ? parse_move(second, &e.pos) : 0;
  char before[FEN_TEXT_SIZE], after[FEN_TEXT_SIZE];
  write_fen(&e.pos, before);
  const uint64_t key = e.pos.hash_key;
  const int ply = e.pos.ply;
  extend_pv_line(&e, line, 1);
  write_fen(&e.pos, after);
  EXPECT_EQ(std::string(after), before);
  EXPECT_EQ(e.pos.hash_key, key);
  EXPECT_EQ(e.pos.ply, ply);
  EXPECT_EQ(position_is_ok(&e.pos), 1);

  std::vector<std::string> texts;
  set_start_position(&e.pos);
  for (int k = 0; k < MAX_PLY && line[k]; ++k) {
    char text[8];
    format_move(text, line[k], &e.pos, FEN_STANDARD);
    texts.push_back(text);
    make_move(&e.pos, line[k]);
  }
  return texts;
}

TEST(PvLine, FollowsTheStoredMovesUntilTheyEnd) {
  engine_reset(&shared);
  init_search_context(&e, &shared);
  ASSERT_EQ(table_allocate(&shared.tt, 1, sizeof(TTBucket)), 1);
  struct Case {
    std::vector<std::string> stored;
    const char* second;  // the searched line's second move, or null
    std::vector<std::string> line;
  } cases[] = {
      // A line cut to one move gets its tail back.
      {{"g1f3", "g8f6", "b1c3", "b8c6", "e2e4", "e7e5"}, nullptr, {"g1f3", "g8f6", "b1c3", "b8c6", "e2e4", "e7e5"}},
      // The searched moves come first; the table continues after them.
      {{"g1f3", "d7d5/g8f6", "b1c3", "b8c6"}, "g8f6", {"g1f3", "g8f6", "b1c3", "b8c6"}},
      {{"g1f3", "d7d5/g8f6", "b1c3", "b8c6"}, nullptr, {"g1f3", "d7d5"}},
      // A missing entry ends it.
      {{"g1f3", "g8f6", "-", "b8c6"}, nullptr, {"g1f3", "g8f6"}},
      // A repetition ends it: the knights back home give the start position again.
      {{"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6"}, nullptr, {"g1f3", "g8f6", "f3g1", "f6g8"}},
      // A stored move that is not legal there (a slot shared by another position) ends it.
      {{"g1f3", "g8f6", "e1e2", "b8c6"}, nullptr, {"g1f3", "g8f6"}},
  };
  for (const Case& c : cases) {
    table_clear(&shared.tt);
    store_line(c.stored);
    EXPECT_EQ(extended("g1f3", c.second), c.line) << c.stored.size();
  }
  table_free(&shared.tt);
}

// A mate score whose line the solver cannot finish: the rook side has no mate in two after
// the king's move, but has moves where some replies allow a mate in one. A failed try must
// not leave its moves in the line (the line then had a move of another line at its end,
// "Illegal PV move" in cutechess-cli).
TEST(PvLine, AMateLineNotSolvedIsLeftAsItWas) {
  engine_reset(&shared);
  init_search_context(&e, &shared);
  ASSERT_EQ(table_allocate(&shared.tt, 1, sizeof(TTBucket)), 1);
  struct Case {
    const char* fen;
    std::vector<std::string> line;  // legal, not ending in a mate
  } cases[] = {
      {"8/k7/8/1K4R1/8/8/8/8 b - - 0 1", {"a7b8", "g5g8", "b8c7", "g8h8"}},
      {"8/8/8/8/K7/8/4R3/k7 b - - 0 1", {"a1b1", "a4b5", "b1c1", "b5c6"}},
      {"4k3/8/5K2/8/8/8/1R6/8 b - - 0 1", {"e8f8", "f6g6", "f8e8", "g6h7"}},
      {"8/5k2/8/6K1/2R5/8/8/8 b - - 0 1", {"f7g8", "g5h6", "g8f8", "h6h7"}},
  };
  for (const Case& c : cases) {
    int32_t version = 0;
    ASSERT_EQ(read_fen(&e.pos, c.fen, &version), 1) << c.fen;
    Move line[MAX_PLY] = {};
    for (size_t k = 0; k < c.line.size(); ++k) {
      line[k] = parse_move(c.line[k].c_str(), &e.pos);
      make_move(&e.pos, line[k]);
    }
    for (size_t k = c.line.size(); k-- > 1;) unmake_move(&e.pos);
    // The side to move at the root mated in four plies, as the line claims.
    complete_mate_line(&e, line, 1, -(MATE_SCORE - 4));
    std::vector<std::string> texts;
    ASSERT_EQ(read_fen(&e.pos, c.fen, &version), 1);
    for (int k = 0; k < MAX_PLY && line[k]; ++k) {
      char text[8];
      format_move(text, line[k], &e.pos, FEN_STANDARD);
      texts.push_back(text);
      make_move(&e.pos, line[k]);
    }
    EXPECT_EQ(texts, c.line) << c.fen;
  }
  table_free(&shared.tt);
}

}  // namespace
