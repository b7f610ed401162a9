// UCI reports of a search.
#include "protocol/uci_search.h"

#include <cstdio>
#include <cstdlib>

#include "board/notation.h"
#include "engine/engine.h"
#include "protocol/session.h"
#include "eval/eval.h"
#include "eval/wdl.h"
#include "protocol/input.h"
#include "protocol/report.h"
#include "protocol/uci.h"
#include "search/search.h"
#include "search/syzygy.h"
#include "search/tt.h"

namespace {

// The cast is unchecked, so UCI_HOOKS may only be installed with a Session as the hook context.
Session* session_of(void* context) { return static_cast<Session*>(context); }

void print_move_text(const Session* session, const Position* pos, Move m) { print_move(stdout, m, pos, session->fen_version); }

void report_current_move(void* context, const Position* root, int number, Move move) {
  std::printf("info currmovenumber %d currmove ", number);
  print_move_text(session_of(context), root, move);
  std::printf("\n");
}

// At a root in the tables a score is the tables' result, unless the search found a mate.
int shown_score(const SearchReport* report, int score) {
  // A negative root_wdl means the root has no table result, and the search's score stands. A mate
  // score also passes unchanged, as it tells more than a table win.
  if (report->root_wdl < 0 || is_mate_score(score)) return score;
  // Wins and losses mirror each other one point inside TB_WIN_SCORE; every other table result
  // shows as 0.
  return report->root_wdl == TABLE_WIN ? TB_WIN_SCORE - 1 : report->root_wdl == TABLE_LOSS ? 1 - TB_WIN_SCORE : 0;
}

// " wdl W D L" after a score: the tables' result at a root in them, else the model's chances.
void print_wdl(const Session* session, const SearchReport* report, int score) {
  if (!session->engine.show_wdl) return;
  const Position* root = report->root;
  WdlChances c = wdl_from_score(score, root->material[WHITE] + root->material[BLACK]);
  // The table result replaces the model's chances outright, in thousandths: a win prints "1000 0
  // 0", and whatever is neither win nor loss prints "0 1000 0".
  if (report->root_wdl >= 0) {
    const int wdl = report->root_wdl;
    c = wdl == TABLE_WIN ? WdlChances{1000, 0, 0} : wdl == TABLE_LOSS ? WdlChances{0, 0, 1000} : WdlChances{0, 1000, 0};
  }
  std::printf(" wdl %d %d %d", c.win, c.draw, c.loss);
}

// " tbhits N" while tables are loaded.
void print_tb_hits(const Session* session, const SearchReport* report) {
  if (session->engine.syzygy.largest) std::printf(" tbhits %u", report->tb_hits);
}

// Prints one info line for each PV line. The score goes through shown_score first, so the mate or
// cp form and the wdl figures all rest on the same number.
void report_iteration(void* context, const SearchReport* report) {
  const Session* session = session_of(context);
  const int lines = report->line_count;
  const int nodes = int(report->nodes), time = report->elapsed;
  for (int i = 0; i < lines; ++i) {
    const PVLine* line = &report->lines[i];
    const int s = shown_score(report, line->score);
    if (is_mate_score(s)) {
      std::printf("info score mate %d", mate_in_moves(s));
    } else {
      std::printf("info score cp %d", s);
    }
    print_wdl(session, report, s);
    std::printf(" depth %d nodes %d time %d", line->depth, nodes, time);
    print_tb_hits(session, report);
    std::printf(" ");
    // Interfaces read a line's moves only after "pv", also in MultiPV lines.
    if (lines == 1) {
      std::printf("pv ");
    } else {
      // Line numbers in UCI start at 1, the array index at 0.
      std::printf("multipv %d pv ", i + 1);
    }
    print_pv_moves(line, report->root, session->fen_version);
    std::printf("\n");
  }
}

void report_progress(void* context, const SearchReport* report) {
  const Session* session = session_of(context);
  // Iterations below info_depth give no progress line.
  if (report->iteration < session->engine.info_depth) return;
  const int elapsed = report->elapsed;
  // Elapsed time is in milliseconds: 50000 nodes in 250 ms give 200000 nps. At 0 ms the rate is 0
  // instead of a division by zero.
  const double nps = elapsed > 0 ? double(report->nodes) * 1000.0 / elapsed : 0.0;
  std::printf("info depth %d time %d nodes %d nps %.0f hashfull %.0f", report->iteration, elapsed,
              int(report->nodes), nps, report->hashfull);
  print_tb_hits(session, report);
  std::printf("\n");
}

void report_best_move(void* context, const Position* root, Move best, Move ponder) {
  Session* session = session_of(context);
  // The wait must come before anything is printed, since "bestmove" ends the search for the
  // interface.
  uci_wait_for_stop(session);
  std::printf("bestmove ");
  print_move_text(session, root, best);
  // A zero ponder move means there is none, and the "ponder" part is left out.
  if (ponder) {
    std::printf(" ponder ");
    print_move_text(session, root, ponder);
  }
  std::printf("\n");
}

void report_stats(void* context, const SearchStats* stats) {
  if (session_of(context)->engine.debug_output) print_search_stats(stats, "info string ");
}

void report_allocation(void* context, const SearchLimits* limits) {
  if (session_of(context)->engine.debug_output) print_allocation(limits, "info string");
}

void poll(void* context) { poll_input(session_of(context)); }

// The entries are matched to SearchHooks by position. report_iteration and report_progress have
// the same signature, so swapping them would still compile.
constexpr SearchHooks UCI_HOOKS = {report_current_move, report_iteration,  report_progress, report_best_move,
                                   report_stats,        report_allocation, poll};

}  // namespace

const SearchHooks* uci_search_hooks() { return &UCI_HOOKS; }

void uci_wait_for_stop(Session* session) {
  // The flags are read again after each line, because the command just handled may have changed
  // them. A search that is neither infinite nor pondering passes straight through.
  while (!session->engine.stop_requested && (session->engine.limits.infinite || session->engine.pondering)) {
    // The result of uci_handle_line is ignored: a failed command does not end the wait.
    if (read_command_line(session)) uci_handle_line(session);
  }
}
