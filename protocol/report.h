// Output shared by the front ends.
#pragma once

struct Position;
struct PVLine;
struct SearchLimits;
struct SearchStats;
struct Session;

// One debug line in the protocol's comment form ("info string ..." or "# ..."), printed
// only with debug output on.
void debug_line(const Session* session, const char* text);
// The moves of a PV line, each followed by a blank, in the notation of the position it starts
// from; a mate line ends at the mate.
void print_pv_moves(const PVLine* line, const Position* pos, int fen_version);
// The seven statistics lines of a finished search, each line starting with prefix.
void print_search_stats(const SearchStats* stats, const char* prefix);
// The four lines of the time allocated at a search's start, each starting with prefix and a blank.
void print_allocation(const SearchLimits* limits, const char* prefix);
// Loads the endgame tables of path (SyzygyPath, xboard's "egtpath syzygy") and says what it
// found in the protocol's comment form: "Found N tablebases", and a line for each folder
// that does not exist or holds none. Returns 0 when the path is refused (too long).
int load_syzygy_path(Session* session, const char* path);
