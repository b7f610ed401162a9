// Output shared by the front ends.
#pragma once

struct Engine;

// One debug line in the protocol's comment form ("info string ..." or "# ..."), printed
// only with debug output on.
void debug_line(const Engine* engine, const char* text);
