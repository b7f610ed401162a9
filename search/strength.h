// Playing at a set strength for people: a smaller search, a choice among its best lines that
// a weaker player would make, and the clock used as a full search would use it.
#pragma once

#include <cstdint>

struct PVLine;
struct SearchContext;

// What one Elo setting allows.
struct StrengthLevel {
  uint32_t nodes;  // the search ends after the iteration that reaches this count
  int lines;       // candidate moves searched exactly
  int spread;      // centipawns: the largest random bonus a candidate can draw
};

StrengthLevel strength_level(int elo);

// The line a player of this level picks among count lines sorted best first: the best score
// after a random bonus of 0 to spread for each, so never one more than spread below the
// best. A mate for the side to move is always played.
int choose_line(const PVLine* lines, int count, const StrengthLevel& level, uint64_t* random_state);

// search_root at the engine's set strength; returns as search_root does.
int search_at_strength(SearchContext* ctx);
// The search a front end runs: at the set strength when UCI_LimitStrength is on, else
// search_root.
int run_search(SearchContext* ctx);
