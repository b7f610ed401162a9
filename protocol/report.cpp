// Output shared by the front ends.
#include "protocol/report.h"

#include <cstdio>

#include "engine/engine.h"

void debug_line(const Engine* engine, const char* text) {
  if (!engine->debug_output) return;
  std::printf(engine->protocol == PROTOCOL_XBOARD ? "# %s\n" : "info string %s\n", text);
}
