// Input lines for both front ends; a line read during a search goes to the dispatcher that
// the front end gave the search in its hooks.
#include "protocol/input.h"

#include <cstdlib>

#include "engine/engine.h"
#include "platform/line_reader.h"
#include "protocol/report.h"
#include "search/search.h"
#include "search/tables.h"

namespace {

// One line into the buffer: LINE_READ, LINE_TOO_LONG (dropped) or LINE_END (handled).
int read_line(Engine* engine) {
  const int read = read_input_line(engine->line_buffer, LINE_BUFFER_SIZE);
  if (read == LINE_END) end_of_input(engine);
  if (read == LINE_TOO_LONG) debug_line(engine, "input line too long, dropped");
  return read;
}

}  // namespace

int read_command_line(Engine* engine) {
  int read;
  while ((read = read_line(engine)) == LINE_TOO_LONG) {
  }
  return read == LINE_READ;
}

void end_of_input(Engine* engine) {
  if (engine->idle) quit_engine(engine);
  if (search_has_limit(engine)) return;
  // As a clock that has run out: the search ends at its next clock test once its first
  // iteration is done, so that the move it prints is a searched one.
  engine->pondering = 0;
  engine->limits.infinite = 0;
  engine->limits.budget = 0;
}

void poll_input(Engine* engine) {
  if (!input_available() || read_line(engine) != LINE_READ) return;
  call_hook(engine->hooks, &SearchHooks::dispatch, engine);
}

void quit_engine(Engine* engine) {
  free_tables(engine);
  std::exit(0);
}
