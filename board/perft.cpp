// Perft with bulk counting at the last ply: its moves are counted, mostly without being listed.
#include "board/perft.h"

#include "board/makemove.h"

uint64_t perft(Position* pos, ScoredMove* stack, int depth) {
  if (depth <= 0) return 1;
  MoveList list;
  init_move_list(&list, pos, stack);
  if (depth == 1) return uint64_t(count_legal_moves(&list));
  gen_legal_moves(&list);
  uint64_t nodes = 0;
  for (ScoredMove* m = list.begin; m != list.end; ++m) {
    make_move(pos, m->move);
    // The child's list starts at this list's end, so moves still to be tried here survive; the
    // loop compares against list.end and never reads the entry there, which the child may
    // overwrite.
    nodes += perft(pos, list.end, depth - 1);
    unmake_move(pos);
  }
  return nodes;
}

uint64_t perft_until(Position* pos, ScoredMove* stack, int depth, PerftInterrupt* interrupt) {
  if (depth <= 0) return 1;
  // The first question comes on call 4096, not call 1. Nothing here clears stopped, so the caller
  // must reset it before another count.
  if ((++interrupt->calls & 0xFFF) == 0 && interrupt->interrupted(interrupt->context)) interrupt->stopped = true;
  if (interrupt->stopped) return 0;
  MoveList list;
  init_move_list(&list, pos, stack);
  if (depth == 1) return uint64_t(count_legal_moves(&list));
  gen_legal_moves(&list);
  uint64_t nodes = 0;
  // After a stop deeper down, each level still unmakes its move before leaving the loop, so the
  // position comes back as it was.
  for (ScoredMove* m = list.begin; m != list.end && !interrupt->stopped; ++m) {
    make_move(pos, m->move);
    nodes += perft_until(pos, list.end, depth - 1, interrupt);
    unmake_move(pos);
  }
  return nodes;
}
