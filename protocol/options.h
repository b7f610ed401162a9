// The option table as the front ends read it.
#pragma once

struct EngineOption;

// The option's name under the protocol (PROTOCOL_UCI or PROTOCOL_XBOARD); null when that
// protocol does not offer it.
const char* option_name(const EngineOption* option, int protocol);
// The first option, in table order, whose name under the protocol the text begins with; null
// when there is none.
const EngineOption* find_option(const char* text, int protocol);
