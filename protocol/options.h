// The engine's options, one row each: how the front ends show and read it, where its value
// is kept (engine/options.h), and the function that applies a value. Names are matched by
// their beginning, in table order. Adding an option is a row here, and its apply function
// when none of these fits (a value kept in the record also needs its field and default).
#pragma once

#include <cstdint>
#include <span>

#include "engine/table_memory.h"

struct OptionValue;
struct Session;

enum OptionType : int { OPTION_SPIN, OPTION_CHECK, OPTION_BUTTON, OPTION_COMBO, OPTION_STRING };

// A value as its type's parser read it: a spin's number (in range), a check's 0 or 1, a
// combo's var index, or a string's text.
struct OptionInput {
  int32_t number;
  const char* text;
};

struct OptionRow;
// Applies a value; false when it could not be had (a table without memory, a path refused).
using ApplyOption = bool (*)(Session* session, const OptionRow* row, OptionInput input);

// The value kept in the row's field (nowhere when it has none).
bool store_option(Session* session, const OptionRow* row, OptionInput input);

// The maximum number of rows, for the front ends' per-row state.
constexpr int MAX_OPTION_ROWS = 24;

struct OptionRow {
  const char* name;                   // as UCI shows it; null when only xboard offers it
  const char* xboard_name = nullptr;  // null when xboard does not offer it (only spins and checks can)
  OptionType type = OPTION_CHECK;
  ApplyOption apply = store_option;   // null: shown for the interfaces' sake; setting it fails
  // The field and the default; null: kept nowhere and shown off (a value without a field is
  // kept nowhere and shown at its default).
  const OptionValue* value = nullptr;
  int32_t min = 0, max = 0;            // a spin's range
  bool zero_refused = false;  // 0, or a value that is no number, is refused, not brought into range
  const char* const* vars = nullptr;  // a combo's choices, null-ended
  HashTable table = TABLE_COUNT;      // the table the row sizes
  // xboard: a change during a search waits for its end (tables and threads stay as they are
  // under a running search). UCI refuses every change during a search.
  bool waits_for_search = false;
};

// The rows, in the order UCI and xboard show them.
std::span<const OptionRow> option_rows();
// The option's name under the protocol (PROTOCOL_UCI or PROTOCOL_XBOARD); null when that
// protocol does not offer it.
const char* option_name(const OptionRow* row, int protocol);
// The first row, in table order, whose name under the protocol the text begins with; null
// when there is none.
const OptionRow* find_option(const char* text, int protocol);
// The value the row starts with, or holds now in the session's record.
int32_t option_default(const OptionRow* row);
int32_t option_now(Session* session, const OptionRow* row);
// Whether the row keeps a value in the record; one that keeps none takes no value under UCI.
bool option_kept(const OptionRow* row);
