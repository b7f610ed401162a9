// Start-up order: random seed, attack tables, keys, then the protocol chosen by line one.
#include "startup/startup.h"

#include <cstdio>
#include <cstring>

#include "board/bitboard.h"
#include "board/keys.h"
#include "engine/engine.h"
#include "platform/line_reader.h"
#include "platform/platform.h"
#include "protocol/uci.h"
#include "protocol/xboard.h"
#include "search/search.h"

void init_tables(uint32_t tick1, uint32_t tick2) {
  seed_random(tick1, tick2);
  init_attack_tables();
  fill_keys();
  build_reduction_tables();
}

int run_engine() {
  const uint32_t tick1 = tick_count();
  init_tables(tick1, tick_count());
  std::setvbuf(stdout, nullptr, _IONBF, 0);

  // At most nine characters; the rest of a longer line is the front end's first line.
  char first[10] = {0};
  if (!read_line_start(first, 9)) return 0;
  struct Choice {
    const char* word;
    int gui;
    Protocol protocol;
  };
  static constexpr Choice CHOICES[] = {
      {"uci", 1, PROTOCOL_UCI}, {"xboard", 1, PROTOCOL_XBOARD}, {"cuci", 0, PROTOCOL_UCI}, {"cxboard", 0, PROTOCOL_XBOARD}};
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
