// Move path enumeration, the exact test of the move generator.
#pragma once

#include <cstdint>

#include "board/movegen.h"
#include "board/types.h"

// Leaf nodes at the given depth; the last ply is counted from the list size. stack needs
// room for depth lists of legal moves.
uint64_t perft(Position* pos, ScoredMove* stack, int depth);
