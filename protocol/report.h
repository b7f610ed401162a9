// Output shared by the front ends.
#pragma once

struct Engine;
struct Position;
struct PVLine;

// One debug line in the protocol's comment form ("info string ..." or "# ..."), printed
// only with debug output on.
void debug_line(const Engine* engine, const char* text);
// The moves of a PV line, each followed by a blank, in the notation of the position it starts
// from; a mate line ends at the mate.
void print_pv_moves(const PVLine* line, const Position* pos, int fen_version);
// The seven statistics lines of a finished search, each line starting with prefix.
void print_search_stats(const Engine* engine, const char* prefix);
