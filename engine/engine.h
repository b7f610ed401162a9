// What the searches and the front ends share: options, limits, the transposition table and
// the stop request. The hash-table entry types belong to the layers that use them.
#pragma once

#include <cstdint>

#include "board/movegen.h"
#include "board/types.h"
#include "engine/table_memory.h"

struct SearchHooks;

constexpr int MAX_PLY = 64;
constexpr int MOVE_STACK_SIZE = 8192;
constexpr int MAX_PV_LINES = 10;

// A build may choose a smaller default table (the browser build does, from CMake).
#ifndef MAVO_DEFAULT_TT_MB
#define MAVO_DEFAULT_TT_MB 128
#endif
constexpr int DEFAULT_TT_MB = MAVO_DEFAULT_TT_MB;
constexpr int DEFAULT_EVAL_CACHE_MB = 3;
constexpr int DEFAULT_PAWN_CACHE_MB = 1;
constexpr int MAX_TABLE_MB = 8192;
constexpr int DEFAULT_MULTIPV = 1;
constexpr int DEFAULT_INFO_DEPTH = 1;
// UCI_Elo: the strength a person can ask for, up to the engine's own at blitz on the rating
// ladder (tools/levels), one thread.
constexpr int MIN_ELO = 600;
constexpr int MAX_ELO = 1750;
constexpr int DEFAULT_ELO = 1750;
constexpr int MAX_MOVE_OVERHEAD_MS = 5000;
// Syzygy tables: the longest folder list SyzygyPath keeps, and the largest tables there are.
constexpr int SYZYGY_PATH_SIZE = 4096;
constexpr int SYZYGY_MAX_PIECES = 7;
constexpr int MAX_SYZYGY_PROBE_DEPTH = 100;

struct SearchLimits {
  bool infinite;
  int32_t wtime, btime, winc, binc, movestogo;
  uint32_t start_time;
  int32_t elapsed, budget, reserve;
  int32_t mate, depth, nodes, movetime;
  // A clock or a time per move that was named counts even at 0 (the first iteration's move
  // at once); a zero one not named is no time limit.
  int32_t clocks_given;  // bit 1 << colour: that side's clock was named
  bool movetime_given;
  bool search_moves_given;  // "searchmoves" came: the root searches only search_moves, in their order
  int32_t search_move_count;
  Move search_moves[MAX_MOVES];
};

struct SearchStats {
  uint32_t node_count, qnodes, zw_tries, tt_hits, tt_moves, iid_calls, null_tries, null_cutoffs;
  uint32_t futility_drops, razor_drops, lmr_reductions, lmr_researches, pv_researches;
  uint32_t eval_calls, eval_hits, pawn_calls, pawn_hits;
  uint32_t tb_hits;
};

// Syzygy endgame tables: the options, and what the path loaded.
struct SyzygySettings {
  char path[SYZYGY_PATH_SIZE];  // folders, ':' between them (';' on Windows); empty: none
  int32_t probe_depth;          // the tree probes from this depth on
  bool rule50;                  // a win the fifty-move rule spoils counts as a draw
  int32_t probe_limit;          // the tree probes positions of at most this many pieces
  int32_t largest;              // pieces of the largest table loaded; 0: none loaded
};

// Playing at a set strength (UCI_LimitStrength, UCI_Elo).
struct StrengthState {
  bool limit;  // play at elo
  int32_t elo;
  uint64_t random_state;  // the weakness draws; seeded per game from the clock, or by a test
};

// What every search shares: the options, the limits asked for, the transposition table, and
// the control of a running search by the front end. A search thread keeps its own state
// (search/context.h); the front end keeps its own (protocol/session.h).
struct Engine {
  // Options.
  int32_t info_depth;
  int32_t multipv;
  int32_t fen_version_option;  // as the options chose it; a Chess960 FEN switches the session's notation for its game
  bool debug_output;           // read by the front ends only; kept here as xboard's Debug option
  int32_t move_overhead;       // ms kept back from every timed move, for network lag
  bool show_wdl;               // UCI_ShowWDL: score lines carry win, draw and loss chances
  int32_t eval_cache_mb;       // the sizes of every search thread's own two caches
  int32_t pawn_cache_mb;
  int32_t threads;             // searching, the main one included
  StrengthState strength;

  SearchLimits limits;

  // The transposition table and its search sequence number.
  TableHandle tt;
  int32_t tt_seq;

  SyzygySettings syzygy;

  // The control of a running search. Each thread reads its own record: a helper's copy takes
  // the main thread's stop through the pool's atomic flag (search/threads.h).
  bool pondering;
  // From the command that starts a search (or a count run as one: perft, bench) to its end,
  // the reply included: lines that come meanwhile act as during a search.
  bool search_running;
  // Raised by a command, the clock or a limit; the search ends as soon as it can. Lowered when
  // a search starts and when it ends.
  bool stop_requested;
  const SearchHooks* hooks;  // the front end's reports; null: the search reports nothing
  void* hook_context;        // handed to every hook
};

// Options to their defaults, the table forgotten (not freed). Called once on a zeroed record,
// before the tables are allocated.
void engine_reset(Engine* engine);
// A new game at a set strength: its draws seeded from the clock, so that games differ.
void seed_strength(Engine* engine);
// A search (or a count) starts: it runs, and no stop is asked of it yet.
void mark_search_running(Engine* engine);
// It has ended: none runs, and none is to stop.
void mark_search_over(Engine* engine);
// Clears the search limits after a search, which is then over; with clocks, the clocks too (UCI: every "go" names
// its own).
void clear_limits(Engine* engine, bool clocks);
// Clears the clock limits (times, increments, moves to go, infinite) and the time the last
// search took and was given; which clocks were named stays.
void clear_clocks(Engine* engine);
