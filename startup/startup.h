// Process start: one-time tables and keys, then the first line picks the protocol.
#pragma once

#include <cstdint>

// Seeds the keys from the clock, builds the attack tables and fills the hash keys.
void init_tables(uint32_t tick1, uint32_t tick2);
// With the one argument "bench": runs the bench and ends. Otherwise (other arguments are
// ignored) reads the first line and runs the protocol it names; returns only when it names none.
int run_engine(int argc, const char* const* argv);
