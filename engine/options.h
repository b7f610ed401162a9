// The engine's options, one row each: the front ends print, set and reset them from this
// table. Names are matched by their beginning, in table order.
#pragma once

#include <cstdint>
#include <span>

#include "engine/table_memory.h"

struct Engine;

enum OptionType : int { OPTION_SPIN, OPTION_CHECK, OPTION_BUTTON, OPTION_COMBO, OPTION_STRING };

// What setting an option does.
enum OptionEffect : int {
  EFFECT_STORE,         // the value is kept in its field (a spin brought into its range)
  EFFECT_TABLE_SIZE,    // the row's hash table is resized to the value (its field keeps the size)
  EFFECT_FEN_VERSION,   // the castling notation, for the games to come and at once
  EFFECT_CLEAR_TABLES,  // a button: the hash tables are cleared
  EFFECT_REFUSED,       // shown for the interfaces' sake; setting it fails
  EFFECT_SYZYGY_PATH,   // a string: the endgame tables of these folders are loaded
  EFFECT_THREADS,       // the search threads are started or ended to the value
};

struct EngineOption {
  const char* name;                 // as UCI shows it; null when only xboard offers it
  const char* xboard_name = nullptr;  // null when xboard does not offer it
  OptionType type = OPTION_CHECK;
  OptionEffect effect = EFFECT_STORE;
  int32_t default_value = 0, min = 0, max = 0;  // a check's value is 0 or 1, a combo's a var's index
  bool zero_refused = false;  // 0, or a value that is no number, is refused, not brought into range
  int32_t* (*field)(Engine* engine) = nullptr;  // where the value is kept; null: nowhere
  const char* const* vars = nullptr;            // a combo's choices, null-ended
  HashTable table = TABLE_COUNT;                // the table an EFFECT_TABLE_SIZE option sizes
};

// The rows, in the order UCI and xboard show them.
std::span<const EngineOption> engine_options();

// Every option kept in the record to its default.
void reset_options(Engine* engine);
