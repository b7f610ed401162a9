// Output shared by the front ends.
#pragma once

struct Engine;

// One debug line in the protocol's comment form ("info string ..." or "# ..."), printed
// only with debug output on.
void debug_line(const Engine* engine, const char* text);
// The seven statistics lines of a finished search, each line starting with prefix.
void print_search_stats(const Engine* engine, const char* prefix);
