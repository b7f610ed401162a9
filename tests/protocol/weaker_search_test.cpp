// The weaker search (UCI_LimitStrength) as an interface drives it: a stop that reaches it
// while its first iteration runs must still end it, also when its own node target is
// reached in that same iteration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/protocol/transcript.h"
#include "tests/protocol/uci_search_helpers.h"

namespace {

using uci_test::matching;
using uci_test::Uci;

// A game from a soak at the lowest level, where the ponder search's first iteration already
// passes the level's node target.
const char* const SOAK_POSITION =
    "position fen rnbqkb1r/1ppppp2/5np1/p6p/2P4P/N5P1/PP1PPP2/R1BQKBNR w KQkq - 0 1 moves f1g2 b8c6 d2d4 e7e5 "
    "g2c6 d7c6 d4e5 d8d1 e1d1 f6g4 c1e3 g4e3 f2e3 c8e6 a1b1 e8c8 d1c1 f8h6 a3c2 e6c4 a2a3 h8e8 b2b3 c4a6 b3b4 e8e5";

// "go ponder" and "stop" in one burst, many times: each stop is answered by "bestmove"
// before the "isready" sent behind it.
TEST(WeakerSearch, StopRightAfterGoPonderEndsIt) {
  Uci uci;
  uci.send({"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 600"});
  for (int k = 0; k < 40; ++k) {
    SCOPED_TRACE("try " + std::to_string(k));
    uci.send({"ucinewgame", SOAK_POSITION, "go ponder wtime 881 btime 848 winc 10 binc 10", "stop", "isready"});
    const std::vector<std::string> out = uci.read_until("readyok");
    ASSERT_EQ(matching(out, "bestmove .*").size(), 1u) << join_lines(out);
  }
  uci.end();
}

}  // namespace
