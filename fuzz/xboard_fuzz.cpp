// The xboard dispatcher fed a sequence of lines, on an engine and game record set up as the
// xboard loop sets them up, running the searches the loop would run (thinking, pondering,
// analysis) bounded by a small node count. The loop's own steps between searches are
// file-local, so the front end's source is compiled into this target to reach them.
//
// Input: as for the UCI target, lines separated by newlines, a leading tab marking a line that
// arrives during a search. "quit", perft deeper than 3 and bench are left out, and numbers on
// "option" and "memory" lines are capped.
#include "protocol/xboard.cpp"  // NOLINT: prepare_search and end_search are file-local

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_common.h"

namespace {

// Searches stop after a few hundred nodes, or after as many as the input asks for up to a limit.
constexpr int FUZZ_DEFAULT_NODES = 300;
constexpr int FUZZ_NODE_LIMIT = 5000;
constexpr int FUZZ_TABLE_MB = 1;
// Searches in a row without a line read in between: thinking, then pondering on its answer.
// A search that its node limit stopped would otherwise start again for ever.
constexpr int FUZZ_SEARCHES_PER_LINE = 2;

Session fuzz_engine;
GameRecord fuzz_game;
SearchHooks fuzz_hooks;
std::vector<std::string> fuzz_lines;
size_t fuzz_next;
uint32_t fuzz_clock;

uint32_t fake_tick() { return fuzz_clock += 13; }

std::string fuzz_usable(const std::string& raw) {
  const std::vector<std::string> words = fuzz::words_of(raw);
  for (size_t i = 0; i < words.size(); ++i)
    if (fuzz::is_slow_console_command(words, i)) return std::string();
  if (!words.empty() && fuzz::starts(words[0], "quit")) return std::string();
  if (!words.empty() && (fuzz::starts(words[0], "option") || fuzz::starts(words[0], "memory")))
    return fuzz::clamp_numbers(raw, 16);
  return raw;
}

bool fuzz_take_line(bool only_marked) {
  if (fuzz_next >= fuzz_lines.size()) return false;
  const std::string& raw = fuzz_lines[fuzz_next];
  const bool marked = !raw.empty() && raw[0] == '\t';
  if (only_marked && !marked) return false;
  ++fuzz_next;
  std::string line = fuzz_usable(marked ? raw.substr(1) : raw);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::memcpy(fuzz_engine.line_buffer, line.c_str(), line.size() + 1);
  return true;
}

void fuzz_poll(void* context) {
  if (fuzz_take_line(true)) xboard_dispatch(static_cast<Session*>(context));
}

void fuzz_start() {
  std::memset(&fuzz_game, 0, sizeof fuzz_game);
  fuzz::reset_engine(&fuzz_engine, FUZZ_TABLE_MB);
  fuzz_clock = 0;
  fuzz_game.tick = fake_tick;
  xboard_bind_session(&fuzz_engine, &fuzz_game);
  fuzz_engine.engine.hooks = &fuzz_hooks;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start_engine_tables();
  if (!std::freopen("/dev/null", "r", stdin)) std::abort();
  fuzz_hooks = *xboard_search_hooks();
  fuzz_hooks.poll_input = fuzz_poll;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_lines = fuzz::split_lines(data, size);
  fuzz_next = 0;
  fuzz_start();
  Session* engine = &fuzz_engine;
  SearchLimits* limits = &engine->engine.limits;
  GameRecord& game = fuzz_game;
  // The loop's first line must be "protover 2"; any other ends the run.
  if (!fuzz_take_line(false)) return 0;
  xboard_dispatch(engine);
  if (game.protover != 2) return 0;
  int searches = 0;
  for (;;) {
    answer_ping(&game);
    if (game.mode == MODE_WAIT || game.search_finished || searches >= FUZZ_SEARCHES_PER_LINE ||
        !prepare_search(engine)) {
      if (!fuzz_take_line(false)) break;
      xboard_dispatch(engine);
      searches = 0;
      continue;
    }
    ++searches;
    if (limits->nodes <= 0 || limits->nodes > FUZZ_NODE_LIMIT) limits->nodes = FUZZ_DEFAULT_NODES;
    const int mode = game.mode;
    game.searching = true;
    const size_t before = fuzz_next;
    const int searched = run_search(&engine->search);
    game.searching = false;
    end_search(engine, mode, searched);
    if (fuzz_next != before) searches = 0;
  }
  return 0;
}
