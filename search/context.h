// What one searching thread owns: the position it searches, its move stack and plies, its
// statistics and evaluation caches, and the lines it found. The shared part is the Engine.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/movegen.h"
#include "board/types.h"
#include "engine/engine.h"
#include "eval/eval.h"

struct PlyState {
  bool null_move_made;
  bool reducible;
  Move pv[MAX_PLY];
  Move killers[2];
  Move mate_killers[2];
  MoveList moves;
};

struct SearchState {
  int32_t iteration;
  // Endgame tables: the tree probes positions of at most tb_pieces pieces (0: none); when
  // the root is in the tables, root_wdl is their result for it (a TableWdl).
  int32_t tb_pieces;
  bool root_in_tables;
  int32_t root_wdl;
  uint32_t progress_intervals;  // node-count intervals already reported as progress
  int32_t root_material[2];
  ScoredMove move_stack[MOVE_STACK_SIZE];
  PlyState plies[MAX_PLY];
};

struct PVLine {
  int32_t score;
  int32_t depth;
  int32_t bound;
  Move moves[MAX_PLY];
};

struct SearchPool;

struct SearchContext {
  Engine* engine;  // the shared record (a helper's own copy of it)
  Position pos;
  SearchState state;
  SearchStats stats;
  EvalCaches caches;
  PVLine pv_lines[MAX_PV_LINES];

  // Searching on several threads (search/threads.h).
  SearchPool* pool;  // the main thread's helpers; null: it searches alone
  int32_t helper_index;  // 0 for the main thread
  const std::atomic<bool>* stop_signal;     // a helper's: raised by the main thread
  std::atomic<uint32_t>* published_nodes;   // a helper's: where its node count is shown
  std::atomic<uint32_t>* published_tb_hits;  // and its endgame-table hits
  SearchPool* helper_of;  // a helper's: the pool it searches in
};

// What the search tells the front end, as values: the iteration in progress, the nodes and
// milliseconds so far, the table's fill, and the lines (starting from root) of the last
// completed iteration, best first.
struct SearchReport {
  int32_t iteration;
  uint32_t nodes;
  int32_t elapsed;
  double hashfull;  // thousandths
  int32_t line_count;
  const PVLine* lines;
  const Position* root;
  const SearchStats* stats;
  uint32_t tb_hits;  // of all threads
  int32_t root_wdl;  // the tables' result of the root (a TableWdl), or -1 when it is not in them
};

// Clears the state the search keeps between searches (plies, killers, statistics).
void clear_search_state(SearchContext* ctx);
// Binds a context to the shared record, with the start position and no caches.
void init_search_context(SearchContext* ctx, Engine* engine);
