// The search: its entry point and the hooks through which it reports.
#pragma once

#include <cstdint>

#include "board/types.h"

struct Engine;
struct Position;
struct SearchContext;
struct SearchLimits;
struct SearchReport;
struct SearchStats;

// What the active front end does with the search's reports and with input that arrives
// while it searches. Each hook gets the context the engine record names (hook_context) and
// the report as values; a null entry does nothing.
struct SearchHooks {
  void (*report_current_move)(void* context, const Position* root, int number, Move move);  // before it is searched
  void (*report_iteration)(void* context, const SearchReport* report);  // the PV lines
  void (*report_progress)(void* context, const SearchReport* report);   // speed and table fill
  void (*report_best_move)(void* context, const Position* root, Move best, Move ponder);  // the search's answer
  void (*report_stats)(void* context, const SearchStats* stats);           // at the end of a search
  void (*report_allocation)(void* context, const SearchLimits* limits);    // the time allocated at its start
  void (*poll_input)(void* context);                                       // reads and runs a waiting line
};

// Calls the hook `which` when there are hooks and that one is given; otherwise does nothing
// and returns zero.
template <typename R, typename... P, typename... A>
inline R call_hook(const SearchHooks* hooks, R (*SearchHooks::*which)(P...), A... args) {
  if (!hooks || !(hooks->*which)) return R();
  return (hooks->*which)(args...);
}

// Searches the context's position within the engine's limits and reports the best move.
// Returns 0 when the position has no legal move (nothing is reported then).
int search_root(SearchContext* ctx);

// Extends a principal variation (MAX_PLY entries, 0 after the last move) past its end with
// the moves the transposition table holds, each checked legal, stopping at a draw by
// repetition or the fifty-move rule, a missing entry or MAX_PLY moves. The first `made`
// moves of the line have been made on the context's position; it is left exactly as it was.
void extend_pv_line(SearchContext* ctx, Move* line, int made);

// A line whose score is a mate must end in the mate, after as many plies as the score says.
// When its moves (the first `made` made on the context's position, which is left as it was)
// do not, its last moves are solved again where a short mate remains; a line that cannot be
// mended so stays as it was.
void complete_mate_line(SearchContext* ctx, Move* line, int made, int score);

// The PV lines in use: the MultiPV option brought into 1 .. MAX_PV_LINES.
int multipv_count(const Engine* engine);

// "ponderhit": the search becomes a timed one, its budget counted from the given tick (when
// the hit or the expected move arrived). Its start stays where pondering began, so the
// reported time and nodes both count from there.
void ponder_hit_at(Engine* engine, uint32_t tick);
