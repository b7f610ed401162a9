// Endgame tables and win chances as an interface sees them, with the real tables of the
// shared folder: loading and unloading, the root moves they allow, probes in the tree,
// "tbhits" and "wdl" in the score lines.
#if MAVO_SYZYGY

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/protocol/uci_search_helpers.h"

namespace {

using uci_test::Uci;

const std::string TABLES = MAVO_SYZYGY_DIR;

bool have_tables() { return std::filesystem::is_directory(TABLES); }

#define NEED_TABLES() \
  if (!have_tables()) GTEST_SKIP() << "no tables in " << TABLES

std::vector<std::string> after_handshake(const std::vector<std::string>& lines) {
  return split_output(uci_session(lines));
}

// "wdl W D L" of a score line, or empty when it has none.
std::vector<int> wdl_of(const std::string& line) {
  static const std::regex re(R"(info score (?:cp|mate) -?\d+ wdl (\d+) (\d+) (\d+) depth .*)");
  std::smatch m;
  if (!std::regex_match(line, m, re)) return {};
  return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
}

std::string last_score_line(const std::vector<std::string>& output) {
  const std::vector<std::string> lines = uci_test::matching(output, "info score .*");
  return lines.empty() ? "" : lines.back();
}

TEST(SyzygyOptions, LoadingSaysWhatItFoundAndAnEmptyPathUnloads) {
  NEED_TABLES();
  const std::vector<std::string> out = after_handshake({
      "setoption name SyzygyPath value " + TABLES,
      "setoption name SyzygyPath value /no/such/folder:" + TABLES,
      "setoption name SyzygyPath value <empty>",
      "setoption name SyzygyPath value",
      "setoption name SyzygyPath value /no/such/folder",
  });
  const std::vector<std::string> expected = {
      "info string Found 40 tablebases",
      "info string SyzygyPath folder not found: /no/such/folder",
      "info string Found 40 tablebases",
      "info string SyzygyPath folder not found: /no/such/folder",
      "info string Found 0 tablebases",
  };
  EXPECT_EQ(out, expected);
}

TEST(SyzygyOptions, ReloadingAfterAProbeKeepsStandardErrorClean) {
  NEED_TABLES();
  // Fathom complains on standard error when it unmaps a table that a probe mapped.
  Uci uci;
  for (int round = 0; round < 2; ++round) {
    uci.send({"setoption name SyzygyPath value " + TABLES});
    uci.read_until("info string Found 40 tablebases");
    EXPECT_EQ(uci_test::best_move(uci.search({"position fen 8/8/8/8/8/2k5/8/KR6 w - - 0 1", "go depth 1"})).move,
              "b1d1");
  }
  uci.send({"setoption name SyzygyPath value <empty>"});
  uci.end();
}

TEST(SyzygyRoot, OnlyMovesThatKeepTheTablesResultAreSearched) {
  NEED_TABLES();
  // At depth 1 the search alone plays the natural move, which spoils the result; the tables'
  // moves, checked with python-chess's prober: promotions to a rook or a knight, the only
  // en passant capture that holds. On four threads the helpers search the main thread's
  // moves and never probe the root themselves (Fathom's root probe is not thread-safe):
  // the hits stay at the root's one.
  struct Case {
    const char* fen;
    std::vector<std::string> keep;
    int threads;
  } cases[] = {
      {"8/5P1k/8/6K1/8/8/8/8 w - - 0 1", {"f7f8r", "g5f6"}, 1},  // f8=Q is stalemate
      {"8/3k1P2/8/8/5K2/8/1r6/8 w - - 0 1", {"f7f8n"}, 1},       // a check that forks the rook
      {"5K2/2P5/1k6/7r/8/8/8/8 w - - 0 1", {"c7c8n"}, 1},
      {"8/8/8/8/4pP2/8/8/k1K5 b - f3 0 1", {"e4f3"}, 1},
      {"8/5P1k/8/6K1/8/8/8/8 w - - 0 1", {"f7f8r", "g5f6"}, 4},
  };
  for (const Case& c : cases) {
    Uci uci;
    uci.send({"setoption name Threads value " + std::to_string(c.threads), "setoption name SyzygyPath value " + TABLES});
    uci.read_until("info string Found 40 tablebases");
    const int depth = c.threads > 1 ? 6 : 1;  // a few iterations, for the helpers to probe in
    const std::vector<std::string> out =
        uci.search({std::string("position fen ") + c.fen, "go depth " + std::to_string(depth)});
    const std::string move = uci_test::best_move(out).move;
    EXPECT_NE(std::find(c.keep.begin(), c.keep.end(), move), c.keep.end()) << c.fen << " played " << move;
    // Only the kept moves are searched, in every iteration.
    EXPECT_EQ(uci_test::matching(out, "info currmovenumber .*").size(), c.keep.size() * depth) << c.fen;
    EXPECT_NE(last_score_line(out).find(" tbhits 1 "), std::string::npos) << "the root's probe alone";
  }
}

TEST(SyzygyTree, ACaptureIntoATableWinScoresAsOneAndCountsItsHits) {
  NEED_TABLES();
  // Six pieces: not in the tables, but Rxa5 leaves KRPvKR, a table win, scored below the
  // mates and above any evaluation. The search alone prefers Rf4 (the rook), at this depth.
  const std::vector<std::string> with = uci_test::searched(
      {"setoption name SyzygyPath value " + TABLES, "position fen 8/K7/8/n1P5/R4r2/8/7k/8 w - - 0 1", "go depth 4"});
  const std::string line = last_score_line(with);
  const std::regex re(R"(info score cp (\d+) depth 4 nodes \d+ time \d+ tbhits (\d+) pv a4a5 .*)");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(line, m, re)) << line;
  EXPECT_GE(std::stoi(m[1]), 20000 - 64);
  EXPECT_LT(std::stoi(m[1]), 20000);
  EXPECT_GT(std::stoi(m[2]), 0);
  EXPECT_EQ(uci_test::best_move(with).move, "a4a5");

  // A probe limit of 0 probes nothing: the evaluation decides.
  const std::vector<std::string> off =
      uci_test::searched({"setoption name SyzygyPath value " + TABLES, "setoption name SyzygyProbeLimit value 0",
                       "position fen 8/K7/8/n1P5/R4r2/8/7k/8 w - - 0 1", "go depth 4"});
  EXPECT_TRUE(std::regex_match(last_score_line(off), std::regex(R"(info score cp [1-9]\d{2,3} .* tbhits 0 pv a4f4 .*)")))
      << last_score_line(off);
}

TEST(SyzygyTree, WithoutTablesTheLinesHaveNoTableWords) {
  NEED_TABLES();
  // Loaded and unloaded again: Fathom still reports its largest table after tb_init(""), but
  // the engine probes nothing and prints what it printed before tables existed.
  const std::vector<std::string> out =
      uci_test::searched({"setoption name SyzygyPath value " + TABLES, "setoption name SyzygyPath value <empty>",
                       "position fen 8/5P1k/8/6K1/8/8/8/8 w - - 0 1", "go depth 1"});
  EXPECT_EQ(out.back(), "bestmove f7f8q");
  EXPECT_EQ(uci_test::score_lines(out).size(), 1u);  // the plain form: no tbhits, no wdl
}

TEST(ShowWdl, ScoreLinesCarryChancesAndTablePositionsTheTablesResult) {
  NEED_TABLES();
  struct Case {
    const char* fen;
    const char* rule50;
    std::vector<int> wdl;
    const char* score;
  } cases[] = {
      {"8/8/8/8/8/2k5/8/KR6 w - - 0 1", "true", {1000, 0, 0}, "cp 19999"},     // won
      {"8/8/8/8/8/2k5/8/KR6 b - - 0 1", "true", {0, 0, 1000}, "cp -19999"},    // lost
      {"8/8/8/3k4/8/8/4P3/4K3 w - - 0 1", "true", {0, 1000, 0}, "cp 0"},       // drawn
      // A win 54 plies from the last capture with 60 already played: the fifty-move rule
      // makes it a draw, unless the rule is off.
      {"8/1B6/8/8/5k2/3K4/8/1N6 w - - 60 1", "true", {0, 1000, 0}, "cp 0"},
      {"8/1B6/8/8/5k2/3K4/8/1N6 w - - 60 1", "false", {1000, 0, 0}, "cp 19999"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> out = uci_test::searched(
        {"setoption name SyzygyPath value " + TABLES, "setoption name UCI_ShowWDL value true",
         std::string("setoption name Syzygy50MoveRule value ") + c.rule50, std::string("position fen ") + c.fen,
         "go depth 3"});
    const std::string line = last_score_line(out);
    EXPECT_EQ(wdl_of(line), c.wdl) << c.fen << ": " << line;
    EXPECT_EQ(line.rfind(std::string("info score ") + c.score + " ", 0), 0u) << c.fen << ": " << line;
  }
}

TEST(SyzygyXboard, EgtpathLoadsTheTablesAndTheFeatureNamesThem) {
  NEED_TABLES();
  const EngineRun run = run_engine(join_lines({"xboard", "protover 2", "egtpath syzygy " + TABLES, "quit"}));
  expect_clean_exit(run);
  EXPECT_NE(run.out.find("feature egt=\"syzygy\"\n"), std::string::npos);
  EXPECT_NE(run.out.find("feature done=1\n# Found 40 tablebases\n"), std::string::npos) << run.out;
}

}  // namespace

#endif
