// placeholder, replaced by the evaluation work
#include "eval/eval.h"
#include "startup/engine.h"
int evaluate(Engine* engine, int, int) {
  const Position* pos = &engine->pos;
  const int s = pos->material[WHITE] - pos->material[BLACK] + pos->posq[WHITE] - pos->posq[BLACK];
  return pos->side == WHITE ? s : -s;
}
