// The values the engine's options keep in the record, and their defaults, written here only.
// The front ends' option rows (protocol/options.cpp) name these; an option that keeps nothing
// (a button, Ponder) has none.
#pragma once

#include <cstdint>

#include "board/notation.h"
#include "engine/engine.h"

// Where an option's value is kept, and the value it starts with: a check's in a bool, any
// other option's in an int32_t. At most one of the two fields is set; neither: kept nowhere.
struct OptionValue {
  int32_t* (*number)(Engine* engine) = nullptr;
  bool* (*flag)(Engine* engine) = nullptr;
  int32_t default_value = 0;  // a check's: 0 or 1
};

namespace option_value {
inline constexpr OptionValue HASH = {.number = [](Engine* e) { return &e->tt.size_mb; },
    .default_value = DEFAULT_TT_MB};
inline constexpr OptionValue EVAL_CACHE = {.number = [](Engine* e) { return &e->eval_cache_mb; },
    .default_value = DEFAULT_EVAL_CACHE_MB};
inline constexpr OptionValue PAWN_CACHE = {.number = [](Engine* e) { return &e->pawn_cache_mb; },
    .default_value = DEFAULT_PAWN_CACHE_MB};
inline constexpr OptionValue MULTIPV = {.number = [](Engine* e) { return &e->multipv; },
    .default_value = DEFAULT_MULTIPV};
inline constexpr OptionValue FEN_VERSION = {.number = [](Engine* e) { return &e->fen_version_option; },
    .default_value = FEN_STANDARD};
inline constexpr OptionValue INFO_DEPTH = {.number = [](Engine* e) { return &e->info_depth; },
    .default_value = DEFAULT_INFO_DEPTH};
inline constexpr OptionValue DEBUG = {.flag = [](Engine* e) { return &e->debug_output; },
    .default_value = false};
inline constexpr OptionValue LIMIT_STRENGTH = {.flag = [](Engine* e) { return &e->strength.limit; },
    .default_value = false};
inline constexpr OptionValue ELO = {.number = [](Engine* e) { return &e->strength.elo; },
    .default_value = DEFAULT_ELO};
inline constexpr OptionValue MOVE_OVERHEAD = {.number = [](Engine* e) { return &e->move_overhead; },
    .default_value = 0};
inline constexpr OptionValue SHOW_WDL = {.flag = [](Engine* e) { return &e->show_wdl; },
    .default_value = false};
inline constexpr OptionValue THREADS = {.number = [](Engine* e) { return &e->threads; },
    .default_value = 1};
inline constexpr OptionValue SYZYGY_PROBE_DEPTH = {.number = [](Engine* e) { return &e->syzygy.probe_depth; },
    .default_value = 1};
inline constexpr OptionValue SYZYGY_RULE50 = {.flag = [](Engine* e) { return &e->syzygy.rule50; },
    .default_value = true};
inline constexpr OptionValue SYZYGY_PROBE_LIMIT = {.number = [](Engine* e) { return &e->syzygy.probe_limit; },
    .default_value = SYZYGY_MAX_PIECES};

// Every value the reset sets: a new one goes in this list too.
inline constexpr const OptionValue* ALL[] = {
    &HASH,  &EVAL_CACHE,     &PAWN_CACHE, &MULTIPV,       &FEN_VERSION, &INFO_DEPTH,
    &DEBUG, &LIMIT_STRENGTH, &ELO,        &MOVE_OVERHEAD, &SHOW_WDL,    &THREADS,
#if MAVO_SYZYGY
    &SYZYGY_PROBE_DEPTH, &SYZYGY_RULE50, &SYZYGY_PROBE_LIMIT,
#endif
};
}  // namespace option_value

// Whether the value is kept in the record; what it holds there now (a check's as 0 or 1);
// and its setting there (a check's true for any value but 0). Only for a value kept.
bool option_value_kept(const OptionValue* value);
int32_t read_option_value(Engine* engine, const OptionValue* value);
void write_option_value(Engine* engine, const OptionValue* value, int32_t number);

// Every option value kept in the record to its default.
void reset_options(Engine* engine);
