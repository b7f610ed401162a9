// Input lines for both front ends; a line read during a search goes to the session's
// dispatcher.
#include "protocol/input.h"

#include <cstdlib>

#include "engine/engine.h"
#include "protocol/session.h"
#include "platform/line_reader.h"
#include "protocol/report.h"
#include "search/search.h"
#include "search/tables.h"

namespace {

// One line into the buffer: LINE_READ, LINE_TOO_LONG (dropped) or LINE_END (handled).
int read_line(Session* session) {
  const int read = read_input_line(session->line_buffer, LINE_BUFFER_SIZE);
  if (read == LINE_END) end_of_input(session);
  if (read == LINE_TOO_LONG) debug_line(session, "input line too long, dropped");
  return read;
}

}  // namespace

int read_command_line(Session* session) {
  int read;
  while ((read = read_line(session)) == LINE_TOO_LONG) {
  }
  return read == LINE_READ;
}

void end_of_input(Session* session) {
  Engine* engine = &session->engine;
  if (!engine->search_running) quit_engine(session);
  if (session->counting) return;
  // No one is left to send "stop": as "stop", also for pondering and infinite searches,
  // which may now print their move.
  engine->pondering = false;
  engine->limits.infinite = false;
  engine->stop_requested = true;
}

void poll_input(Session* session) {
  if (!input_available() || read_line(session) != LINE_READ) return;
  session->dispatch(session);
}

void quit_engine(Session* session) {
  free_tables(&session->search);  // the helper threads end first
  std::exit(0);
}
