// Process start: one-time tables and keys, then the first line picks the protocol.
#pragma once

#include <cstdint>

// Seeds the keys from the clock, builds the attack tables and fills the hash keys.
void init_tables(uint32_t tick1, uint32_t tick2);
// Reads the first line and runs the protocol it names; returns only when it names none.
int run_engine();
