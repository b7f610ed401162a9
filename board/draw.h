// Draws by the fifty-move rule and by repetition, from the keys on the undo stack.
#pragma once

#include "board/types.h"

enum DrawResult : int { NO_DRAW = 0, DRAW_FIFTY = 1, DRAW_REPETITION = 2 };

// The search scores the first repetition as a draw.
int search_draw_test(const Position* pos);
// A claim needs the third occurrence or a full fifty-move count.
int claim_draw_test(const Position* pos);
