// The option rows and the functions that apply them.
#include "protocol/options.h"

#include <cstdio>
#include <iterator>

#include "board/notation.h"
#include "engine/options.h"
#include "platform/platform.h"
#include "protocol/report.h"
#include "protocol/session.h"
#include "protocol/text.h"
#include "search/tables.h"
#include "search/threads.h"

bool store_option(Session* session, const OptionRow* row, OptionInput input) {
  if (option_kept(row)) write_option_value(&session->engine, row->value, input.number);
  return true;
}

namespace {

// Resizes the row's table. UCI, with debug output on, says when less memory than asked was
// had; xboard reports no failed allocation.
bool apply_table_size(Session* session, const OptionRow* row, OptionInput input) {
  static constexpr const char* NAMES[TABLE_COUNT] = {"Transposition table", "Evaluation cache", "Pawn cache"};
  const int wanted = table_size_wanted(input.number);
  const int got = resize_table(&session->search, row->table, input.number);
  if (got != wanted && session->protocol == PROTOCOL_UCI) {
    char text[128];
    std::snprintf(text, sizeof text, "%s: %d MB not available, using %d MB", NAMES[row->table], wanted, got);
    debug_line(session, text);
  }
  return got != 0;
}

bool apply_clear_tables(Session* session, const OptionRow*, OptionInput) {
  clear_tables(&session->search);
  return true;
}

// FEN_Version and UCI_Chess960 choose the castling notation for the games to come and, at
// once, for this one.
bool apply_fen_version(Session* session, const OptionRow*, OptionInput input) {
  session->engine.fen_version_option = session->fen_version = input.number;
  return true;
}

// An interface in Chess960 mode reads castling only as king takes rook, and in standard mode
// only as the king's two-square step.
bool apply_chess960(Session* session, const OptionRow* row, OptionInput input) {
  return apply_fen_version(session, row, {input.number ? FEN_CHESS960 : FEN_STANDARD, nullptr});
}

bool apply_debug(Session* session, const OptionRow* row, OptionInput input) {
  store_option(session, row, input);
  if (input.number) std::printf("# Debug output enabled\n");
  return true;
}

bool apply_threads(Session* session, const OptionRow*, OptionInput input) {
  session->engine.threads = set_search_threads(&session->search, input.number);
  return true;
}

// The folders' tables loaded; no folder, or "<empty>", unloads them.
bool apply_syzygy_path(Session* session, const OptionRow*, OptionInput input) {
  return load_syzygy_path(session, input.text);
}

constexpr const char* FEN_VERSIONS[] = {"Standard", "X-FEN", "Chess960", "Arena", nullptr};
static_assert(FEN_STANDARD == 0 && FEN_XFEN == 1 && FEN_CHESS960 == 2 && FEN_ARENA == 3,
              "FEN_Version's vars are indexed by FenVersion");

// The interface says whether it will send "go ponder"; the engine keeps nothing.
constexpr OptionValue PONDER = {.default_value = 1};

namespace v = option_value;

constexpr OptionRow ROWS[] = {
    {.name = "Hash", .xboard_name = "Transposition_Table_MB", .type = OPTION_SPIN, .apply = apply_table_size,
     .value = &v::HASH, .min = 1, .max = MAX_TABLE_MB, .zero_refused = true, .table = TABLE_TT,
     .waits_for_search = true},
    {.name = "Eval_Cache_MB", .xboard_name = "Eval_Cache_MB", .type = OPTION_SPIN, .apply = apply_table_size,
     .value = &v::EVAL_CACHE, .min = 1, .max = MAX_TABLE_MB, .zero_refused = true, .table = TABLE_EVAL_CACHE,
     .waits_for_search = true},
    {.name = "Pawn_Info_Cache_MB", .xboard_name = "Pawn_Info_Cache_MB", .type = OPTION_SPIN,
     .apply = apply_table_size, .value = &v::PAWN_CACHE, .min = 1, .max = MAX_TABLE_MB, .zero_refused = true,
     .table = TABLE_PAWN_CACHE, .waits_for_search = true},
    {.name = "Clear_Hash", .type = OPTION_BUTTON, .apply = apply_clear_tables},
    {.name = "Ponder", .value = &PONDER},
    {.name = "MultiPV", .type = OPTION_SPIN, .value = &v::MULTIPV, .min = 1, .max = MAX_PV_LINES,
     .zero_refused = true},
    {.name = "FEN_Version", .type = OPTION_COMBO, .apply = apply_fen_version, .value = &v::FEN_VERSION,
     .vars = FEN_VERSIONS},
    {.name = "UCI_ShowCurrLine", .apply = nullptr},
    // true: Chess960 castling, king takes rook; false: the standard notation.
    {.name = "UCI_Chess960", .apply = apply_chess960},
    {.name = "Info_Depth", .type = OPTION_SPIN, .value = &v::INFO_DEPTH, .min = 1, .max = MAX_PLY},
    // UCI has the "debug" command instead.
    {.name = nullptr, .xboard_name = "Debug", .apply = apply_debug, .value = &v::DEBUG},
    {.name = "UCI_LimitStrength", .xboard_name = "UCI_LimitStrength", .value = &v::LIMIT_STRENGTH},
    {.name = "UCI_Elo", .xboard_name = "UCI_Elo", .type = OPTION_SPIN, .value = &v::ELO, .min = MIN_ELO,
     .max = MAX_ELO},
    // UCI only: python-chess's xboard parser cannot read a blank in an option's name.
    {.name = "Move Overhead", .type = OPTION_SPIN, .value = &v::MOVE_OVERHEAD, .min = 0,
     .max = MAX_MOVE_OVERHEAD_MS},
    {.name = "UCI_ShowWDL", .value = &v::SHOW_WDL},
    // xboard sets it with "cores".
    {.name = "Threads", .type = OPTION_SPIN, .apply = apply_threads, .value = &v::THREADS, .min = 1,
     .max = MAX_THREADS, .waits_for_search = true},
#if MAVO_SYZYGY
    // Endgame tables; xboard names the folders with "egtpath syzygy".
    {.name = "SyzygyPath", .type = OPTION_STRING, .apply = apply_syzygy_path},
    {.name = "SyzygyProbeDepth", .type = OPTION_SPIN, .value = &v::SYZYGY_PROBE_DEPTH, .min = 1,
     .max = MAX_SYZYGY_PROBE_DEPTH},
    {.name = "Syzygy50MoveRule", .value = &v::SYZYGY_RULE50},
    {.name = "SyzygyProbeLimit", .type = OPTION_SPIN, .value = &v::SYZYGY_PROBE_LIMIT, .min = 0,
     .max = SYZYGY_MAX_PIECES},
#endif
};
static_assert(std::size(ROWS) <= MAX_OPTION_ROWS, "the front ends keep state per row");

}  // namespace

std::span<const OptionRow> option_rows() { return ROWS; }

const char* option_name(const OptionRow* row, int protocol) {
  return protocol == PROTOCOL_XBOARD ? row->xboard_name : row->name;
}

const OptionRow* find_option(const char* text, int protocol) {
  for (const OptionRow& row : ROWS) {
    const char* name = option_name(&row, protocol);
    if (name && begins_with(text, name)) return &row;
  }
  return nullptr;
}

bool option_kept(const OptionRow* row) { return row->value && option_value_kept(row->value); }

int32_t option_default(const OptionRow* row) { return row->value ? row->value->default_value : 0; }

int32_t option_now(Session* session, const OptionRow* row) {
  return option_kept(row) ? read_option_value(&session->engine, row->value) : option_default(row);
}
