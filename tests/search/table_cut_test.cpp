// An exact table hit at a principal-variation node puts the stored move into the line only
// when it is legal there: with threads sharing the table, a key may meet another position's
// data.
#include <gtest/gtest.h>

#include "board/notation.h"
#include "engine/engine.h"
#include "search/context.h"
#include "search/tables.h"
#include "search/tree.h"
#include "search/tt.h"
#include "tests/board/board_helpers.h"

namespace {

TEST(TableCut, TheStoredMoveEntersTheLineOnlyWhenLegal) {
  static Engine engine;  // too large for the stack
  static SearchContext ctx;
  engine_reset(&engine);
  init_search_context(&ctx, &engine);
  allocate_tables(&ctx);
  build_reduction_tables();
  struct Case {
    const char* stored;  // as read in the start position
    bool in_line;
  } cases[] = {
      {"g1f3", true},
      {"e2e5", false},  // no such pawn move
      {"e1g1", false},  // castling through the own pieces
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    board_test::load(&ctx.pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    clear_tables(&ctx);
    clear_search_state(&ctx);
    mark_search_running(&engine);
    SearchState* state = &ctx.state;
    init_move_list(&state->plies[0].moves, &ctx.pos, state->move_stack);
    const Move stored = parse_move(c.stored, &ctx.pos);
    tt_store(&ctx, 1, 20, TT_EXACT, 15, stored);
    state->plies[1].pv[1] = 0x1234;  // must be overwritten
    EXPECT_EQ(search_pv(-100, 100, 1, 4, &ctx), 15);
    EXPECT_EQ(state->plies[1].pv[1], c.in_line ? stored : Move(0));
  }
  free_tables(&ctx);
}

}  // namespace
