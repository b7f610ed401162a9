// The UCI dispatcher fed a sequence of lines, on an engine set up as the UCI loop sets it up,
// running the searches the loop would run but bounded by a small node count.
//
// Input: lines separated by newlines. A line that starts with a tab arrives while a search
// runs (it is read at the search's next input poll); the others wait for the search to end,
// as lines typed later would. Lines with "quit" (which ends the process) are left out, perft
// deeper than 3 and bench are left out, and numbers on "setoption" lines are capped so that
// no table of gigabytes is asked for.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "protocol/session.h"
#include "search/strength.h"
#include "fuzz/fuzz_common.h"
#include "protocol/uci.h"
#include "protocol/uci_search.h"
#include "search/search.h"
#include "search/tables.h"

namespace {

// Searches stop after a few hundred nodes, or after as many as the input asks for up to a limit.
constexpr int DEFAULT_NODES = 300;
constexpr int NODE_LIMIT = 5000;
constexpr int TABLE_MB = 1;

Session engine;
SearchHooks hooks;
const SearchHooks* uci_hooks;
std::vector<std::string> lines;
size_t next_line;

std::string usable(const std::string& raw) {
  const std::vector<std::string> words = fuzz::words_of(raw);
  bool setoption = false;
  for (size_t i = 0; i < words.size(); ++i) {
    if (fuzz::starts(words[i], "quit") || fuzz::is_slow_console_command(words, i)) return std::string();
    setoption |= fuzz::starts(words[i], "setoption");
  }
  return setoption ? fuzz::clamp_numbers(raw, 16) : raw;
}

// Puts the next line into the engine's buffer as the line reader would: without the arrival
// mark and without a carriage return at the end.
bool take_line(bool only_marked) {
  if (next_line >= lines.size()) return false;
  const std::string& raw = lines[next_line];
  const bool marked = !raw.empty() && raw[0] == '\t';
  if (only_marked && !marked) return false;
  ++next_line;
  std::string line = usable(marked ? raw.substr(1) : raw);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::memcpy(engine.line_buffer, line.c_str(), line.size() + 1);
  return true;
}

// Limit words on a line read during the search change the running search's limits too: the
// node bound is put back after each such line.
void bound_nodes(Session* e) {
  SearchLimits* l = &e->engine.limits;
  if (l->nodes <= 0 || l->nodes > NODE_LIMIT) l->nodes = DEFAULT_NODES;
}

void poll_lines(void* context) {
  Session* e = static_cast<Session*>(context);
  if (!take_line(true)) return;
  uci_handle_line(e);
  bound_nodes(e);
}

// What the loop's wait for "stop" does after an infinite or ponder search, reading from the
// input instead of standard input; when the input runs out the interface says "stop".
void wait_for_stop(Session* e) {
  while (!e->engine.stop_requested && (e->engine.limits.infinite || e->engine.pondering)) {
    if (!take_line(false)) {
      e->engine.stop_requested = true;
      break;
    }
    uci_handle_line(e);
    bound_nodes(e);
  }
}

void report_best_move(void* context, const Position* root, Move best, Move ponder) {
  wait_for_stop(static_cast<Session*>(context));
  uci_hooks->report_best_move(context, root, best, ponder);
}

void start_engine() {
  fuzz::reset_engine(&engine, TABLE_MB);
  uci_bind_session(&engine);
  engine.engine.hooks = &hooks;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start_engine_tables();
  // Nothing may read standard input: a read would see its end and end the process, which the
  // fuzzer reports.
  if (!std::freopen("/dev/null", "r", stdin)) std::abort();
  uci_hooks = uci_search_hooks();
  hooks = *uci_hooks;
  hooks.poll_input = poll_lines;
  hooks.report_best_move = report_best_move;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lines = fuzz::split_lines(data, size);
  next_line = 0;
  start_engine();
  while (take_line(false)) {
    uci_handle_line(&engine);
    if (!engine.engine.search_running) continue;
    bound_nodes(&engine);
    if (!run_search(&engine.search)) {
      std::printf("info string Error: No legal moves\n");
      wait_for_stop(&engine);
      std::printf("bestmove 0000\n");
    }
    clear_search(&engine);
  }
  return 0;
}
