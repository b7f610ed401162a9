// The option table as the front ends read it.
#include "protocol/options.h"

#include "engine/options.h"
#include "protocol/session.h"
#include "protocol/text.h"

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
