// The values the engine's options keep in the record, and their defaults, written here only.
// The front ends' option rows (protocol/options.cpp) name these; an option that keeps nothing
// (a button, Ponder) has none.
#pragma once

#include <cstdint>

#include "board/notation.h"
#include "engine/engine.h"

// Where an option's value is kept, and the value it starts with.
struct OptionValue {
  int32_t* (*field)(Engine* engine);
  int32_t default_value;
};

namespace option_value {
inline constexpr OptionValue HASH = {[](Engine* e) { return &e->tt.size_mb; }, DEFAULT_TT_MB};
inline constexpr OptionValue EVAL_CACHE = {[](Engine* e) { return &e->eval_cache_mb; }, DEFAULT_EVAL_CACHE_MB};
inline constexpr OptionValue PAWN_CACHE = {[](Engine* e) { return &e->pawn_cache_mb; }, DEFAULT_PAWN_CACHE_MB};
inline constexpr OptionValue MULTIPV = {[](Engine* e) { return &e->multipv; }, DEFAULT_MULTIPV};
inline constexpr OptionValue FEN_VERSION = {[](Engine* e) { return &e->fen_version_option; }, FEN_STANDARD};
inline constexpr OptionValue INFO_DEPTH = {[](Engine* e) { return &e->info_depth; }, DEFAULT_INFO_DEPTH};
inline constexpr OptionValue DEBUG = {[](Engine* e) { return &e->debug_output; }, 0};
inline constexpr OptionValue LIMIT_STRENGTH = {[](Engine* e) { return &e->strength.limit; }, 0};
inline constexpr OptionValue ELO = {[](Engine* e) { return &e->strength.elo; }, DEFAULT_ELO};
inline constexpr OptionValue MOVE_OVERHEAD = {[](Engine* e) { return &e->move_overhead; }, 0};
inline constexpr OptionValue SHOW_WDL = {[](Engine* e) { return &e->show_wdl; }, 0};
inline constexpr OptionValue THREADS = {[](Engine* e) { return &e->threads; }, 1};
inline constexpr OptionValue SYZYGY_PROBE_DEPTH = {[](Engine* e) { return &e->syzygy.probe_depth; }, 1};
inline constexpr OptionValue SYZYGY_RULE50 = {[](Engine* e) { return &e->syzygy.rule50; }, 1};
inline constexpr OptionValue SYZYGY_PROBE_LIMIT = {[](Engine* e) { return &e->syzygy.probe_limit; }, SYZYGY_MAX_PIECES};

// Every value the reset sets: a new one goes in this list too.
inline constexpr const OptionValue* ALL[] = {
    &HASH,  &EVAL_CACHE,     &PAWN_CACHE, &MULTIPV,       &FEN_VERSION, &INFO_DEPTH,
    &DEBUG, &LIMIT_STRENGTH, &ELO,        &MOVE_OVERHEAD, &SHOW_WDL,    &THREADS,
#if MAVO_SYZYGY
    &SYZYGY_PROBE_DEPTH, &SYZYGY_RULE50, &SYZYGY_PROBE_LIMIT,
#endif
};
}  // namespace option_value

// Every option value kept in the record to its default.
void reset_options(Engine* engine);
