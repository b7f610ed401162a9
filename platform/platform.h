// The operating-system layer: a millisecond clock and the test for waiting input.
#pragma once

#include <cstdint>

// Milliseconds from an arbitrary start; wraps like a 32-bit tick counter.
uint32_t tick_count();
// Number of input characters waiting on standard input (0 = none), without blocking.
// In console mode a person types at a terminal; in GUI mode input is usually a pipe.
int input_waiting(int gui_mode);
