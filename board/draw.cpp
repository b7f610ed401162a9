// Only positions since the last capture or pawn move can recur, with the same side to move.
#include "board/draw.h"

namespace {

// Occurrences of the current key in the window, stopping once `enough` are found.
int count_repetitions(const Position* pos, int enough) {
  int found = 0;
  for (int n = pos->halfmove_count - 2, j = pos->ply - 2; n >= 0 && j >= 0; n -= 2, j -= 2)
    if (pos->history[j].hash_key == pos->hash_key && ++found == enough) break;
  return found;
}

}  // namespace

int search_draw_test(const Position* pos) {
  if (pos->halfmove_count < 4) return NO_DRAW;
  if (pos->halfmove_count >= 100) return DRAW_FIFTY;
  return count_repetitions(pos, 1) >= 1 ? DRAW_REPETITION : NO_DRAW;
}

int claim_draw_test(const Position* pos) {
  if (pos->halfmove_count >= 100) return DRAW_FIFTY;
  return count_repetitions(pos, 2) >= 2 ? DRAW_REPETITION : NO_DRAW;
}
