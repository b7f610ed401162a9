// Principal variations as reported: the searched line, extended from the transposition table
// past its end. A table hit inside the tree cuts a line short; interfaces, analysis users
// and the ponder move want the whole line. The walk only reads the table and makes and
// unmakes moves, so the tree searched is the same with or without it.
#include "board/draw.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/context.h"
#include "search/search.h"
#include "search/tt.h"

void extend_pv_line(SearchContext* ctx, Move* line, int made) {
  Position* pos = &ctx->pos;
  ScoredMove buffer[MAX_MOVES];
  int n = made;
  // To the end of the searched line; a move that is not legal there ends it.
  while (n < MAX_PLY && line[n]) {
    if (!is_legal_move(pos, line[n], buffer)) {
      line[n] = 0;
      break;
    }
    make_move(pos, line[n++]);
  }
  // Then each position's stored move, until a draw (a repetition ends the line: it would
  // only go round), a position without a legal stored move, or the ply limit.
  while (n < MAX_PLY && search_draw_test(pos) == NO_DRAW) {
    const Move m = tt_probe_move(ctx);
    if (!m || !is_legal_move(pos, m, buffer)) break;
    make_move(pos, m);
    line[n++] = m;
  }
  if (n < MAX_PLY) line[n] = 0;
  for (int k = made; k < n; ++k) unmake_move(pos);
}
