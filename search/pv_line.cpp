// Principal variations as reported: the searched line, extended from the transposition table
// past its end. A table hit inside the tree cuts a line short; interfaces, analysis users
// and the ponder move want the whole line. The walk only reads the table and makes and
// unmakes moves, so the tree searched is the same with or without it.
#include <algorithm>

#include "board/draw.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/context.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

// A solver for the last moves of a mate line, apart from the search: it reads no table and
// counts no nodes. Its work is bounded, so that a report never waits long for it.
constexpr int SOLVED_PLIES = 3;     // the mating side's last two moves and the reply between
constexpr int SOLVER_BUDGET = 20000;  // positions it may generate the moves of

struct MateSolver {
  Position* pos;
  int budget;
};

// The legal moves into buffer (room for MAX_MOVES); their count, or -1 when the budget is spent.
int legal_moves(MateSolver* s, ScoredMove* buffer, MoveList* list) {
  if (s->budget-- <= 0) return -1;
  init_move_list(list, s->pos, buffer);
  gen_legal_moves(list);
  return list->count;
}

bool is_mated(MateSolver* s) {
  ScoredMove buffer[MAX_MOVES];
  MoveList list;
  return legal_moves(s, buffer, &list) == 0 && s->pos->in_check;
}

// The side to move mates in exactly `plies` plies (odd, at most SOLVED_PLIES) against every
// defence: true with the line written to line[0 .. plies - 1], the defence being each time the
// first reply in generation order.
bool solve_mate(MateSolver* s, int plies, Move* line) {
  ScoredMove buffer[MAX_MOVES];
  MoveList list;
  if (legal_moves(s, buffer, &list) <= 0) return false;
  for (ScoredMove* e = list.begin; e != list.end; ++e) {
    make_move(s->pos, e->move);
    bool mates = false;
    if (plies == 1) {
      mates = is_mated(s);
    } else {
      ScoredMove replies[MAX_MOVES];
      MoveList defence;
      const int count = legal_moves(s, replies, &defence);
      mates = count > 0;
      for (ScoredMove* r = defence.begin; mates && r != defence.end; ++r) {
        make_move(s->pos, r->move);
        mates = solve_mate(s, plies - 2, line + 2);
        unmake_move(s->pos);
      }
      // The line shows the first defence; solved once more for its own continuation.
      if (mates) {
        line[1] = defence.begin->move;
        make_move(s->pos, line[1]);
        mates = solve_mate(s, plies - 2, line + 2);
        unmake_move(s->pos);
      }
    }
    unmake_move(s->pos);
    if (s->budget < 0) return false;
    if (mates) {
      line[0] = e->move;
      return true;
    }
  }
  return false;
}

}  // namespace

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

void complete_mate_line(SearchContext* ctx, Move* line, int made, int score) {
  if (!is_mate_score(score)) return;
  const int plies = plies_to_mate(score);
  if (plies < made || plies >= MAX_PLY) return;
  MateSolver solver{&ctx->pos, SOLVER_BUDGET};
  ScoredMove buffer[MAX_MOVES];
  // The moves of the line that are legal, up to the mate's length.
  int n = made;
  while (n < plies && line[n] && is_legal_move(&ctx->pos, line[n], buffer)) make_move(&ctx->pos, line[n++]);
  bool whole = n == plies && is_mated(&solver);
  // Else the last moves again, from where the mating side is to move with a short mate left.
  for (int keep = plies - 1; !whole && keep >= made && plies - keep <= SOLVED_PLIES; keep -= 2) {
    while (n > keep) {
      unmake_move(&ctx->pos);
      --n;
    }
    if (n < keep) continue;  // the line does not reach that far
    // A failed try leaves moves of the lines it tried behind, so it writes aside.
    Move solved[SOLVED_PLIES];
    whole = solve_mate(&solver, plies - keep, solved);
    if (whole) std::copy(solved, solved + (plies - keep), line + keep);
  }
  if (whole) line[plies] = 0;
  for (; n > made; --n) unmake_move(&ctx->pos);
}
