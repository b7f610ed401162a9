// The one engine record: a plain block that a front end owns for the whole run, with the
// search records it holds. The hash-table entry types belong to the layers that use them.
#pragma once

#include <cstdint>

#include "board/movegen.h"
#include "board/types.h"
#include "engine/table_memory.h"

struct GameRecord;
struct SearchHooks;

enum Protocol : int { PROTOCOL_NONE = 0, PROTOCOL_UCI = 1, PROTOCOL_XBOARD = 2 };

constexpr int MAX_PLY = 64;
constexpr int MOVE_STACK_SIZE = 8192;
constexpr int MAX_PV_LINES = 10;
// Input lines are read whole up to this size (a long game's move list fits); longer ones
// are dropped.
constexpr int LINE_BUFFER_SIZE = (1 << 20) + 2;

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
// UCI_Elo: the strength a person can ask for, up to about the engine's own at blitz.
constexpr int MIN_ELO = 600;
constexpr int MAX_ELO = 1800;
constexpr int DEFAULT_ELO = 1800;
constexpr int MAX_MOVE_OVERHEAD_MS = 5000;

struct SearchLimits {
  int32_t infinite;
  int32_t wtime, btime, winc, binc, movestogo;
  uint32_t start_time;
  int32_t elapsed, budget, reserve;
  int32_t mate, depth, nodes, movetime;
  // A clock or a time per move that was named counts even at 0 (the first iteration's move
  // at once); a zero one not named is no time limit.
  int32_t clocks_given;  // bit 1 << colour: that side's clock was named
  int32_t movetime_given;
  int32_t search_moves_given;  // "searchmoves" came: the root searches only search_moves, in their order
  int32_t search_move_count;
  Move search_moves[MAX_MOVES];
};

struct PlyState {
  int32_t null_move_made;
  int32_t reducible;
  Move pv[MAX_PLY];
  Move killers[2];
  Move mate_killers[2];
  MoveList moves;
};

struct SearchState {
  int32_t iteration;
  uint32_t progress_intervals;  // node-count intervals already reported as progress
  int32_t root_material[2];
  ScoredMove move_stack[MOVE_STACK_SIZE];
  PlyState plies[MAX_PLY];
};

struct SearchStats {
  uint32_t node_count, qnodes, zw_tries, tt_hits, tt_moves, iid_calls, null_tries, null_cutoffs;
  uint32_t futility_drops, razor_drops, lmr_reductions, lmr_researches, pv_researches;
  uint32_t eval_calls, eval_hits, pawn_calls, pawn_hits;
};

struct PVLine {
  int32_t score;
  int32_t depth;
  int32_t bound;
  Move moves[MAX_PLY];
};

// Playing at a set strength (UCI_LimitStrength, UCI_Elo) and the weaker search's results.
struct StrengthState {
  int32_t limit;  // 1: play at elo
  int32_t elo;
  uint64_t random_state;  // the weakness draws; seeded per game from the clock, or by a test
  int32_t running;        // 1 while the weaker search runs
  int32_t level_stop;     // 1 when the stop request came from the level's node target
  uint32_t node_target;
  const SearchHooks* outer_hooks;  // the front end's, while the weaker search runs
  Move best, ponder;
  int32_t line_count;
  PVLine lines[MAX_PV_LINES];  // the last completed iteration's lines
};

struct Engine {
  Position pos;

  // Protocol settings.
  int32_t info_depth;
  int32_t multipv;
  int32_t fen_version;
  int32_t fen_version_option;  // as the options chose it; a Chess960 FEN switches fen_version for its game
  int32_t protocol;

  SearchLimits limits;
  SearchState state;
  SearchStats stats;
  PVLine pv_lines[MAX_PV_LINES];

  // The three hash tables; the transposition table also keeps its search sequence number.
  TableHandle tt;
  int32_t tt_seq;
  TableHandle eval_cache;
  TableHandle pawn_cache;

  int32_t debug_output;
  int32_t move_overhead;  // ms kept back from every timed move, for network lag
  int32_t pondering;
  int32_t idle;

  char line_buffer[LINE_BUFFER_SIZE];
  GameRecord* game_area;     // the xboard game; null under UCI
  const SearchHooks* hooks;  // the front end's reports; null: the search reports nothing
  StrengthState strength;
};

// Options to their defaults, tables forgotten (not freed), start position. Called once on a
// zeroed record, before the tables are allocated.
void engine_reset(Engine* engine);
// A new game at a set strength: its draws seeded from the clock, so that games differ.
void seed_strength(Engine* engine);
// Clears the search limits and state after a search; under UCI the clocks too.
void clear_search(Engine* engine);
// Clears the clock limits (times, increments, moves to go, infinite) and the time the last
// search took and was given; which clocks were named stays.
void clear_clocks(Engine* engine);
