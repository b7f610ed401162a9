// The option table as the front ends read it.
#include "protocol/options.h"

#include "engine/engine.h"
#include "protocol/session.h"
#include "engine/options.h"
#include "protocol/text.h"
#include "search/tables.h"

const char* option_name(const EngineOption* option, int protocol) {
  return protocol == PROTOCOL_XBOARD ? option->xboard_name : option->name;
}

const EngineOption* find_option(const char* text, int protocol) {
  for (const EngineOption& o : engine_options()) {
    const char* name = option_name(&o, protocol);
    if (name && begins_with(text, name)) return &o;
  }
  return nullptr;
}

int option_table(Engine* engine, const EngineOption* option) {
  int table = TABLE_TT;
  while (table + 1 < TABLE_COUNT && table_size_field(engine, table) != option->field(engine)) ++table;
  return table;
}
