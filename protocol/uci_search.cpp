// UCI reports of a search.
#include "protocol/uci_search.h"

#include <cstdio>
#include <cstdlib>

#include "board/notation.h"
#include "engine/engine.h"
#include "eval/eval.h"
#include "protocol/input.h"
#include "protocol/report.h"
#include "protocol/uci.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

// The dialect in fen_version goes along because castling is written differently by dialect, as
// "O-O" under FEN_ARENA.
void print_move_text(const Engine* engine, Move m) { print_move(stdout, m, &engine->pos, engine->fen_version); }

void report_current_move(Engine* engine, int number, Move move) {
  std::printf("info currmovenumber %d currmove ", number);
  print_move_text(engine, move);
  std::printf("\n");
}

void report_iteration(Engine* engine) {
  const int lines = multipv_count(engine);
  // Both totals belong to the whole search, so every MultiPV line of one report repeats the same
  // pair.
  const int nodes = int(engine->stats.node_count), time = engine->limits.elapsed;
  for (int i = 0; i < lines; ++i) {
    const PVLine* line = &engine->pv_lines[i];
    const int s = line->score;
    if (is_mate_score(s)) {
      std::printf("info score mate %d depth %d nodes %d time %d ", mate_in_moves(s), line->depth, nodes, time);
    } else {
      std::printf("info score cp %d depth %d nodes %d time %d ", s, line->depth, nodes, time);
    }
    // Interfaces read a line's moves only after "pv", also in MultiPV lines.
    if (lines == 1) {
      std::printf("pv ");
    } else {
      // Interfaces count lines from 1, so pv_lines[0] goes out as "multipv 1".
      std::printf("multipv %d pv ", i + 1);
    }
    print_pv_moves(line, &engine->pos, engine->fen_version);
    std::printf("\n");
  }
}

void report_progress(Engine* engine) {
  // Iterations below info_depth stay silent.
  if (engine->state.iteration < engine->info_depth) return;
  const int elapsed = engine->limits.elapsed;
  // elapsed is in milliseconds: 50000 nodes in 250 ms give 200000 nps. Zero elapsed reports 0
  // instead of dividing by zero, and the double product cannot overflow an int.
  const double nps = elapsed > 0 ? double(engine->stats.node_count) * 1000.0 / elapsed : 0.0;
  std::printf("info depth %d time %d nodes %d nps %.0f hashfull %.0f\n", engine->state.iteration, elapsed,
              int(engine->stats.node_count), nps, tt_hashfull(engine));
}

void report_best_move(Engine* engine, Move best, Move ponder) {
  // Must come before any output, since the wait may handle further commands and print their
  // replies.
  uci_wait_for_stop(engine);
  std::printf("bestmove ");
  print_move_text(engine, best);
  // A zero move means there is nothing to ponder on, and the line ends after the best move.
  if (ponder) {
    std::printf(" ponder ");
    print_move_text(engine, ponder);
  }
  std::printf("\n");
}

void report_stats(Engine* engine) { print_search_stats(engine, "info string "); }

// Initialised by position, so the entries must keep the member order of SearchHooks.
constexpr SearchHooks UCI_HOOKS = {report_current_move, report_iteration, report_progress, report_best_move,
                                   report_stats,        poll_input,       uci_handle_line, nullptr};

}  // namespace

const SearchHooks* uci_search_hooks() { return &UCI_HOOKS; }

void uci_wait_for_stop(Engine* engine) {
  // The flags are read again after each command, as a handler may change them. With infinite set,
  // clearing pondering alone does not end the wait.
  while (!engine->idle && (engine->limits.infinite || engine->pondering)) {
    if (read_command_line(engine)) uci_handle_line(engine);
  }
}
