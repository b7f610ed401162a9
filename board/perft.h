// Move path enumeration, the exact test of the move generator.
#pragma once

#include <cstdint>

#include "board/movegen.h"
#include "board/types.h"

// Leaf nodes at the given depth; the moves of the last ply are counted, not made. stack needs
// room for depth lists of legal moves.
uint64_t perft(Position* pos, ScoredMove* stack, int depth);

// Asked now and then by perft_until: true ends the count early.
struct PerftInterrupt {
  bool (*interrupted)(void* context);
  void* context;
  uint32_t calls;
  bool stopped;
};

// perft that asks the interrupt about every 4096 inner nodes; a stopped count is partial.
uint64_t perft_until(Position* pos, ScoredMove* stack, int depth, PerftInterrupt* interrupt);
