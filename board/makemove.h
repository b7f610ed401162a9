// Making and unmaking moves; every incremental field stays equal to its from-scratch value.
#pragma once

#include "board/types.h"

// Castling destinations, indexed [side][0 king side, 1 queen side].
constexpr int CASTLE_KING_TO[2][2] = {{6, 2}, {62, 58}};
constexpr int CASTLE_ROOK_TO[2][2] = {{5, 3}, {61, 59}};

// The caller guarantees that m is legal (or the null move outside check).
void make_move(Position* pos, Move m);
// Takes back the move on top of the undo stack.
void unmake_move(Position* pos);
