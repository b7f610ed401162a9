// Root search. Until the searches exist, the first legal move is played.
#include "search/search.h"

#include "engine/engine.h"

#include <cstdio>

#include "board/notation.h"
#include "engine/engine.h"

int search_root(Engine* engine) {
  MoveList* root = &engine->state.plies[0].moves;
  if (!engine->limits.searchmoves) {
    init_move_list(root, &engine->pos, engine->state.move_stack);
    gen_legal_moves(root);
  }
  if (root->count == 0) return 0;
  char text[8];
  format_move(text, root->begin->move, &engine->pos, engine->fen_version);
  std::printf("bestmove %s\n", text);
  return 1;
}
