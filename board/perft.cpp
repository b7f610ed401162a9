// Perft with bulk counting at the last ply.
#include "board/perft.h"

#include "board/makemove.h"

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
