// UCI_ShowWDL: the win, draw and loss chances of every score line.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/protocol/uci_search_helpers.h"

namespace {

// Returns win, draw and loss in that order, or an empty vector when the line as a whole does not
// fit the pattern, so check the size before indexing.
std::vector<int> wdl_of(const std::string& line) {
  static const std::regex re(R"(info score (?:cp|mate) -?\d+ wdl (\d+) (\d+) (\d+) depth \d+ nodes \d+ time \d+ pv .*)");
  std::smatch m;
  if (!std::regex_match(line, m, re)) return {};
  return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
}

TEST(ShowWdl, OffByDefaultOnEveryScoreLineHasChancesThatSumTo1000) {
  EXPECT_EQ(uci_test::score_lines(uci_test::searched({"go depth 2"})).size(), 2u);  // the plain form
  const std::vector<std::string> out =
      uci_test::searched({"setoption name UCI_ShowWDL value true", "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go depth 3"});
  const std::vector<std::string> lines = uci_test::matching(out, "info score .*");
  // With no lines the loop would check nothing and back() below would be undefined.
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    const std::vector<int> w = wdl_of(line);
    ASSERT_EQ(w.size(), 3u) << line;
    EXPECT_EQ(w[0] + w[1] + w[2], 1000) << line;
  }
  // Ra8 mates at once, as Black's own pawns on f7, g7 and h7 shut in the king: all 1000 goes to
  // the win.
  EXPECT_EQ(wdl_of(lines.back()), (std::vector<int>{1000, 0, 0})) << "a mate in one: " << lines.back();
}

}  // namespace
