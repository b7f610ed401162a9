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

// 1 when a line was read into the buffer, 0 when it was dropped as too long.
int read_line(Engine* engine) {
  const int read = read_input_line(engine->line_buffer, LINE_BUFFER_SIZE);
  if (read == LINE_END) quit_engine(engine);
  if (read == LINE_READ) return 1;
  debug_line(engine, "input line too long, dropped");
  return 0;
}

}  // namespace

void read_command_line(Engine* engine) {
  while (!read_line(engine)) {
  }
}

void poll_input(Engine* engine) {
  if (!input_available() || !read_line(engine)) return;
  if (engine->hooks && engine->hooks->dispatch) engine->hooks->dispatch(engine);
}

void quit_engine(Engine* engine) {
  free_tables(engine);
  std::exit(0);
}
