// The search: its entry point, the hooks through which it reports, and start-up tables.
#pragma once

#include "board/types.h"

struct Engine;

// What the active front end does with the search's reports and with input that arrives
// while it searches. A null entry does nothing.
struct SearchHooks {
  void (*report_current_move)(Engine* engine, int number, Move move);  // before it is searched
  void (*report_iteration)(Engine* engine);                           // the PV lines
  void (*report_progress)(Engine* engine);                            // speed and table fill
  void (*report_best_move)(Engine* engine, Move best, Move ponder);     // the search's answer
  void (*report_stats)(Engine* engine);                               // with debug output on
  void (*poll_input)(Engine* engine);                                 // reads a waiting line
};

// Searches the engine's position within its limits and reports the best move.
// Returns 0 when the position has no legal move (nothing is reported then).
int search_root(Engine* engine);

// The move the root's list holds first (0 when it holds none): the answer of a search
// stopped before its first iteration completed.
Move first_root_move(const Engine* engine);

// The PV lines in use: the MultiPV option brought into 1 .. MAX_PV_LINES.
int multipv_count(const Engine* engine);

// Fills the late-move-reduction tables; once at start-up.
void build_reduction_tables();

// "ponderhit": the search becomes a timed one, its budget counted from now.
void ponder_hit(Engine* engine);
