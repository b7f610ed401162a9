// Internal iterative deepening searches the node itself at a shallower depth first; the node
// then hands out its own moves, each once.
#include <gtest/gtest.h>

#include <set>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "engine/engine.h"
#include "search/context.h"
#include "search/search.h"
#include "search/tables.h"
#include "search/tree.h"
#include "tests/board/board_helpers.h"

namespace {

TEST(InternalIterativeDeepening, TheNodeSearchesItsOwnListOnce) {
  static Engine engine;  // too large for the stack
  static SearchContext ctx;
  engine_reset(&engine);
  init_search_context(&ctx, &engine);
  allocate_tables(&ctx);
  build_reduction_tables();
  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q2/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    board_test::load(&ctx.pos, fen);
    clear_tables(&ctx);
    clear_limits(&engine, false);
    clear_search_state(&ctx);
    mark_search_running(&engine);
    SearchState* state = &ctx.state;
    for (int c = 0; c < 2; ++c) state->root_material[c] = ctx.pos.material[c];
    init_move_list(&state->plies[0].moves, &ctx.pos, state->move_stack);

    // Depth 4 at a PV node with an empty table: the node deepens internally first.
    search_pv(-30000, 30000, 1, 4, &ctx);
    ASSERT_FALSE(search_stopped(&ctx));
    EXPECT_GT(ctx.stats.iid_calls, 0u);

    const MoveList* list = &state->plies[1].moves;
    ScoredMove buffer[MAX_MOVES];
    MoveList legal;
    init_move_list(&legal, &ctx.pos, buffer);
    gen_legal_moves(&legal);
    EXPECT_EQ(list->count, legal.end - legal.begin);
    EXPECT_EQ(list->end - list->begin, legal.end - legal.begin);
    std::set<Move> distinct;
    for (const ScoredMove* s = list->begin; s != list->end; ++s) distinct.insert(s->move);
    EXPECT_EQ(distinct.size(), size_t(list->end - list->begin));
  }
  free_tables(&ctx);
}

}  // namespace
