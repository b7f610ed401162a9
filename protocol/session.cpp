// Resetting and clearing the front end's record.
#include "protocol/session.h"

// The engine is reset first because fen_version is copied from its option afterwards.
void session_reset(Session* session) {
  engine_reset(&session->engine);
  init_search_context(&session->search, &session->engine);
  session->fen_version = session->engine.fen_version_option;
  session->protocol = PROTOCOL_NONE;
  session->game_area = nullptr;
}

// The protocol must already be bound, since it decides what clear_limits is told.
void clear_search(Session* session) {
  clear_limits(&session->engine, session->protocol == PROTOCOL_UCI);
  clear_search_state(&session->search);
}
