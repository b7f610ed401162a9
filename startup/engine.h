// The one engine record: a plain block that a front end owns for the whole run.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "eval/eval.h"
#include "search/search.h"
#include "search/tt.h"

enum Protocol : int { PROTOCOL_NONE = 0, PROTOCOL_UCI = 1, PROTOCOL_XBOARD = 2 };

struct GameRecord;

struct Engine {
  Position pos;

  // Protocol settings.
  int32_t info_depth;
  int32_t multipv;
  int32_t fen_version;
  int32_t protocol;

  SearchLimits limits;
  SearchState state;
  SearchStats stats;
  PVLine pv_lines[MAX_PV_LINES];

  // Transposition table.
  uint32_t tt_bucket_count;
  uint32_t tt_mask;
  int32_t tt_size_mb;
  int32_t tt_seq;
  int32_t tt_used;
  TTBucket* tt_table;

  // Evaluation cache.
  uint32_t eval_cache_count;
  uint32_t eval_cache_mask;
  int32_t eval_cache_size_mb;
  int32_t eval_cache_used;
  EvalCacheEntry* eval_cache;

  // Pawn cache.
  uint32_t pawn_cache_count;
  uint32_t pawn_cache_mask;
  int32_t pawn_cache_size_mb;
  int32_t pawn_cache_used;
  PawnEntry* pawn_cache;

  int32_t debug_output;
  int32_t pondering;
  int32_t idle;

  char line_buffer[4096];
  GameRecord* game_area;  // the xboard game; null under UCI
};

constexpr int DEFAULT_TT_MB = 128;
constexpr int DEFAULT_EVAL_CACHE_MB = 3;
constexpr int DEFAULT_PAWN_CACHE_MB = 1;
constexpr int MAX_TABLE_MB = 8192;

// Options to their defaults, tables forgotten (not freed), start position. Called once on a
// zeroed record, before the tables are allocated.
void engine_reset(Engine* engine);
// Clears the search limits and state after a search; under UCI the clocks too.
void clear_search(Engine* engine);
// Allocates all three tables with their current sizes.
void allocate_tables(Engine* engine);
void clear_tables(Engine* engine);
void free_tables(Engine* engine);

enum HashTable : int { TABLE_TT = 0, TABLE_EVAL_CACHE = 1, TABLE_PAWN_CACHE = 2 };
// Sets a table to a size clamped to 1..8192 MB. When that much memory cannot be had, takes
// the largest size it can get, halving down to 1 MB, and says so with debug output on.
// Returns 1 when some table was allocated.
int resize_table(Engine* engine, int table, int megabytes);
// One debug line in the protocol's comment form ("info string ..." or "# ...").
void debug_line(const Engine* engine, const char* text);
