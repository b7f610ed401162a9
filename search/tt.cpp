// placeholder, replaced by the transposition table work
#include "search/tt.h"
#include "startup/engine.h"
uint64_t table_entries(uint64_t, uint64_t) { return 1; }
int tt_allocate(Engine*, int) { return 1; }
void tt_free(Engine*) {}
void tt_clear(Engine*) {}
int tt_probe(Engine*, int, int, int*, int) { return 0; }
Move tt_probe_move(const Engine*) { return 0; }
void tt_store(Engine*, int, int, int, int, Move) {}
double tt_hashfull(const Engine*) { return 0; }
