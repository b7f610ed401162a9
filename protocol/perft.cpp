// Perft with bulk counting at the last ply.
#include "protocol/perft.h"

#include <cinttypes>
#include <cstdio>

#include "board/makemove.h"
#include "board/notation.h"
#include "platform/platform.h"
#include "startup/engine.h"

// Counts the move paths of a given depth by making and unmaking each legal move. perft recurses,
// placing each ply's list at its parent's list.end, so the parent's moves survive; at depth 1 it
// returns the list's length without making the moves. perft_command splits the count by root move
// and times it.
uint64_t perft(Position* pos, ScoredMove* stack, int depth) {
  if (depth <= 0) return 1;
  MoveList list;
  init_move_list(&list, pos, stack);
  gen_legal_moves(&list);
  if (depth == 1) return uint64_t(list.count);
  uint64_t nodes = 0;
  for (ScoredMove* m = list.begin; m != list.end; ++m) {
    make_move(pos, m->move);
    nodes += perft(pos, list.end, depth - 1);
    unmake_move(pos);
  }
  return nodes;
}

void perft_command(Engine* engine, Position* pos, int depth) {
  // Each ply needs at most 219 entries of the move stack.
  if (depth > 30) depth = 30;
  ScoredMove* stack = engine->state.move_stack;
  const uint32_t start = tick_count();
  // Depth 0 prints a total of 1 and no move lines.
  uint64_t nodes = depth <= 0 ? 1 : 0;
  if (depth > 0) {
    MoveList list;
    init_move_list(&list, pos, stack);
    gen_legal_moves(&list);
    for (ScoredMove* m = list.begin; m != list.end; ++m) {
      make_move(pos, m->move);
      const uint64_t count = perft(pos, list.end, depth - 1);
      unmake_move(pos);
      nodes += count;
      char text[8];
      // Runs after unmake_move, so pos is again the position the move starts from.
      format_move(text, m->move, pos, engine->fen_version);
      std::printf("# %s: %" PRIu64 "\n", text, count);
    }
  }
  const uint32_t ms = tick_count() - start;
  const uint64_t nps = nodes * 1000 / (ms ? ms : 1);
  std::printf("# perft %d: %" PRIu64 " nodes %u ms %" PRIu64 " nps\n", depth, nodes, ms, nps);
}
