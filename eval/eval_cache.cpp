// placeholder, replaced by the evaluation work
#include "eval/eval.h"
#include "startup/engine.h"
int eval_cache_allocate(Engine*, int) { return 1; }
void eval_cache_clear(Engine*) {}
void eval_cache_free(Engine*) {}
void eval_cache_store(Engine*, int) {}
int pawn_cache_allocate(Engine*, int) { return 1; }
void pawn_cache_clear(Engine*) {}
void pawn_cache_free(Engine*) {}
