// Searching on several threads, as the interface sees it: the main thread still answers at
// once, the move and lines keep the limits asked for, and going back to one thread leaves
// nothing behind.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/protocol/uci_search_helpers.h"

namespace {

using namespace uci_test;

const char* const KIWIPETE = "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q2/PPPBBPPP/R3K2R w KQkq - 0 1";

// The score lines of one thread's search are the engine's signature: after helpers have
// run (and filled the table, and been ended), one thread searches as if there never were any.
TEST(Threads, BackToOneThreadSearchesAsNeverRaised) {
  Uci fresh;
  const std::vector<ScoreLine> alone = score_lines(fresh.search({KIWIPETE, "go depth 7"}));
  fresh.end();

  Uci uci;
  const std::vector<std::string> parallel = uci.search({"setoption name Threads value 4", KIWIPETE, "go depth 7"});
  EXPECT_EQ(score_lines(parallel).back().depth, 7) << join_lines(parallel);
  const std::vector<ScoreLine> again =
      score_lines(uci.search({"setoption name Threads value 1", "ucinewgame", KIWIPETE, "go depth 7"}));
  ASSERT_EQ(again.size(), alone.size());
  for (size_t i = 0; i < alone.size(); ++i) {
    EXPECT_EQ(again[i].nodes, alone[i].nodes) << i;
    EXPECT_EQ(again[i].value, alone[i].value) << i;
    EXPECT_EQ(again[i].pv, alone[i].pv) << i;
  }
  uci.end();
}

// With four threads the main thread alone reads the input: "isready", "stop" and "ponderhit"
// act during the search, and the limits of "go" hold for the move reported.
TEST(Threads, TheMainThreadAnswersAndTheLimitsHold) {
  Uci uci;
  uci.send({"setoption name Threads value 4", "isready"});
  uci.read_until("readyok");

  uci.send({"position startpos", "go infinite"});
  uci.read_until("info score .* depth 3 .*");
  uci.send({"isready"});
  uci.read_until("readyok");
  std::vector<std::string> out = uci.search({"stop"});
  EXPECT_NE(best_move(out).move, "");

  uci.send({"position startpos moves e2e4", "go ponder wtime 100000 btime 2000"});
  uci.read_until("info score .* depth 3 .*");
  out = uci.search({"ponderhit"});
  EXPECT_NE(best_move(out).move, "");

  // MultiPV over the named moves only; go depth ends with the main thread's depth.
  out = uci.search({"setoption name MultiPV value 2", "position startpos", "go depth 6 searchmoves a2a3 h2h3 g1f3"});
  std::set<std::string> firsts;
  for (const ScoreLine& s : score_lines(out)) {
    EXPECT_LE(s.depth, 6);
    firsts.insert(s.pv[0]);
  }
  EXPECT_TRUE(firsts.count(best_move(out).move));
  for (const std::string& m : firsts) EXPECT_TRUE(m == "a2a3" || m == "h2h3" || m == "g1f3") << m;

  // "go nodes" counts every thread's nodes.
  out = uci.search({"setoption name MultiPV value 1", "ucinewgame", "position startpos", "go nodes 300000"});
  for (const ScoreLine& s : score_lines(out)) EXPECT_LT(s.nodes, 300000);

  uci.send({"go infinite"});
  uci.read_until("info score .* depth 3 .*");
  uci.send({"quit"});
  const EngineRun run = uci.finish();
  expect_clean_exit(run);
}

}  // namespace
