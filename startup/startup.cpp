// Start-up order: random seed, attack tables, keys, then the protocol chosen by line one.
#include "startup/startup.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/bitboard.h"
#include "board/keys.h"
#include "engine/engine.h"
#include "protocol/session.h"
#include "platform/line_reader.h"
#include "platform/platform.h"
#include "protocol/bench.h"
#include "protocol/uci.h"
#include "engine/version.h"
#include "protocol/xboard.h"
#include "search/tree.h"

void init_tables(uint32_t tick1, uint32_t tick2) {
  seed_random(tick1, tick2);
  init_attack_tables();
  fill_keys();
  build_reduction_tables();
}

namespace {

// `mavo bench`, as a distributed tester runs it: the bench line, then a last line with the
// node count and the speed alone. Nothing is read from input, which may be closed.
int command_line_bench() {
  static Session session;  // large; only its protocol settings matter to the bench
  session.protocol = PROTOCOL_UCI;
  const BenchResult result = bench_command(&session);
  if (!result.ran) return 1;
  std::printf("%" PRIu64 " nodes %" PRIu64 " nps\n", result.nodes, result.nps);
  return 0;
}

// `mavo --help`: what the program is and how to start it, for a person who ran it to see.
void print_help() {
  std::printf("%s: a chess engine (UCI and xboard, standard chess and Chess960) without a window\n"
              "of its own: a chess interface starts it and talks to it over standard input and output.\n"
              "Add it to an interface as a UCI or an xboard engine, or run it and type its first line:\n"
              "  uci         UCI, as an interface speaks it\n"
              "  xboard      xboard (CECP 2), as an interface speaks it; then protover 2\n"
              "  cuci        UCI typed by hand at a console\n"
              "  cxboard     xboard typed by hand at a console\n"
              "Or, without reading any input:\n"
              "  mavo bench    the bench: a fixed search whose node count is the engine's signature\n"
              "  mavo --version\n",
              ENGINE_NAME);
}

}  // namespace

int run_engine(int argc, const char* const* argv) {
  const uint32_t tick1 = tick_count();
  init_tables(tick1, tick_count());
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc == 2 && std::strcmp(argv[1], "bench") == 0) return command_line_bench();
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", ENGINE_NAME);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    print_help();
    return 0;
  }

  // At most nine characters; the rest of a longer line is the front end's first line.
  char first[10] = {0};
  if (!read_line_start(first, 9)) return 0;
  struct Choice {
    const char* word;
    bool gui;
    Protocol protocol;
  };
  static constexpr Choice CHOICES[] = {
      {"uci", true, PROTOCOL_UCI},
      {"xboard", true, PROTOCOL_XBOARD},
      {"cuci", false, PROTOCOL_UCI},
      {"cxboard", false, PROTOCOL_XBOARD},
  };
  for (const Choice& c : CHOICES) {
    if (std::strncmp(first, c.word, std::strlen(c.word)) != 0) continue;
    gui_mode = c.gui;
    if (c.protocol == PROTOCOL_UCI) uci_loop();
    xboard_loop();
  }
  // Interfaces get silence; a person who typed something else learns what would work.
  if (stdin_is_terminal())
    std::fprintf(stderr, "Mavo: the first line must be uci, xboard, cuci (UCI typed by hand) or cxboard (xboard typed by hand)\n");
  return 0;
}
