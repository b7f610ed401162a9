// The option table. Adding an option is a row here (and its field in the record).
#include "engine/options.h"

#include "board/notation.h"
#include "engine/engine.h"
#include "platform/platform.h"

namespace {

constexpr const char* FEN_VERSIONS[] = {"Standard", "X-FEN", "Chess960", "Arena", nullptr};
static_assert(FEN_STANDARD == 0 && FEN_XFEN == 1 && FEN_CHESS960 == 2 && FEN_ARENA == 3,
              "FEN_Version's vars are indexed by FenVersion");

constexpr EngineOption OPTIONS[] = {
    {.name = "Hash", .xboard_name = "Transposition_Table_MB", .type = OPTION_SPIN, .effect = EFFECT_TABLE_SIZE,
     .default_value = DEFAULT_TT_MB, .min = 1, .max = MAX_TABLE_MB, .zero_refused = true,
     .field = [](Engine* e) { return &e->tt.size_mb; }, .table = TABLE_TT},
    {.name = "Eval_Cache_MB", .xboard_name = "Eval_Cache_MB", .type = OPTION_SPIN, .effect = EFFECT_TABLE_SIZE,
     .default_value = DEFAULT_EVAL_CACHE_MB, .min = 1, .max = MAX_TABLE_MB, .zero_refused = true,
     .field = [](Engine* e) { return &e->eval_cache_mb; }, .table = TABLE_EVAL_CACHE},
    {.name = "Pawn_Info_Cache_MB", .xboard_name = "Pawn_Info_Cache_MB", .type = OPTION_SPIN,
     .effect = EFFECT_TABLE_SIZE, .default_value = DEFAULT_PAWN_CACHE_MB, .min = 1, .max = MAX_TABLE_MB,
     .zero_refused = true, .field = [](Engine* e) { return &e->pawn_cache_mb; }, .table = TABLE_PAWN_CACHE},
    {.name = "Clear_Hash", .type = OPTION_BUTTON, .effect = EFFECT_CLEAR_TABLES},
    // The interface says whether it will send "go ponder"; the engine needs nothing kept.
    {.name = "Ponder", .default_value = 1},
    {.name = "MultiPV", .type = OPTION_SPIN, .default_value = DEFAULT_MULTIPV, .min = 1, .max = MAX_PV_LINES,
     .zero_refused = true, .field = [](Engine* e) { return &e->multipv; }},
    {.name = "FEN_Version", .type = OPTION_COMBO, .effect = EFFECT_FEN_VERSION, .default_value = FEN_STANDARD,
     .field = [](Engine* e) { return &e->fen_version_option; }, .vars = FEN_VERSIONS},
    {.name = "UCI_ShowCurrLine", .effect = EFFECT_REFUSED},
    // true: Chess960 castling, king takes rook; false: the standard notation.
    {.name = "UCI_Chess960", .effect = EFFECT_FEN_VERSION},
    {.name = "Info_Depth", .type = OPTION_SPIN, .default_value = DEFAULT_INFO_DEPTH, .min = 1, .max = MAX_PLY,
     .field = [](Engine* e) { return &e->info_depth; }},
    // UCI has the "debug" command instead.
    {.name = nullptr, .xboard_name = "Debug", .field = [](Engine* e) { return &e->debug_output; }},
    {.name = "UCI_LimitStrength", .xboard_name = "UCI_LimitStrength",
     .field = [](Engine* e) { return &e->strength.limit; }},
    {.name = "UCI_Elo", .xboard_name = "UCI_Elo", .type = OPTION_SPIN, .default_value = DEFAULT_ELO, .min = MIN_ELO,
     .max = MAX_ELO, .field = [](Engine* e) { return &e->strength.elo; }},
    // UCI only: python-chess's xboard parser cannot read a blank in an option's name.
    {.name = "Move Overhead", .type = OPTION_SPIN, .default_value = 0, .min = 0,
     .max = MAX_MOVE_OVERHEAD_MS, .field = [](Engine* e) { return &e->move_overhead; }},
    {.name = "UCI_ShowWDL", .field = [](Engine* e) { return &e->show_wdl; }},
    // xboard sets it with "cores".
    {.name = "Threads", .type = OPTION_SPIN, .effect = EFFECT_THREADS, .default_value = 1, .min = 1,
     .max = MAX_THREADS, .field = [](Engine* e) { return &e->threads; }},
#if MAVO_SYZYGY
    // Endgame tables; xboard names the folders with "egtpath syzygy".
    {.name = "SyzygyPath", .type = OPTION_STRING, .effect = EFFECT_SYZYGY_PATH},
    {.name = "SyzygyProbeDepth", .type = OPTION_SPIN, .default_value = 1, .min = 1, .max = MAX_SYZYGY_PROBE_DEPTH,
     .field = [](Engine* e) { return &e->syzygy.probe_depth; }},
    {.name = "Syzygy50MoveRule", .default_value = 1, .field = [](Engine* e) { return &e->syzygy.rule50; }},
    {.name = "SyzygyProbeLimit", .type = OPTION_SPIN, .default_value = SYZYGY_MAX_PIECES, .min = 0,
     .max = SYZYGY_MAX_PIECES, .field = [](Engine* e) { return &e->syzygy.probe_limit; }},
#endif
};

}  // namespace

std::span<const EngineOption> engine_options() { return OPTIONS; }

void reset_options(Engine* engine) {
  for (const EngineOption& o : OPTIONS)
    if (o.field) *o.field(engine) = o.default_value;
}
