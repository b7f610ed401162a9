// The perft suites at every depth small enough for a unit-test run, from the copies in
// tests/data that keep only those depths; tools/perft_suite.py runs the full suites of
// ../shared/perft to full depth.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/perft.h"

namespace {

// Depths whose count exceeds this are left to the full suite run.
constexpr uint64_t MAX_NODES = 2000000;

struct PerftLine {
  std::string fen;
  std::vector<uint64_t> counts;  // counts[d - 1] is the count at depth d
};

// "FEN ;D1 20 ;D2 400 ... ; note ..."; lines starting with '#' are comments.
std::vector<PerftLine> read_suite(const std::string& name) {
  std::vector<PerftLine> suite;
  std::ifstream in(std::string(MAVO_TEST_DATA_DIR) + "/perft/" + name);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream fields(line);
    PerftLine entry;
    std::getline(fields, entry.fen, ';');
    while (!entry.fen.empty() && entry.fen.back() == ' ') entry.fen.pop_back();
    std::string field;
    while (std::getline(fields, field, ';')) {
      unsigned depth = 0;
      unsigned long long count = 0;
      if (std::sscanf(field.c_str(), " D%u %llu", &depth, &count) == 2 && depth == entry.counts.size() + 1)
        entry.counts.push_back(count);
    }
    suite.push_back(entry);
  }
  return suite;
}

void run_suite(const std::string& name) {
  const std::vector<PerftLine> suite = read_suite(name);
  ASSERT_FALSE(suite.empty()) << name << " not found or empty";
  std::vector<ScoredMove> stack(256 * 16);
  Position pos;
  int runs = 0;
  for (const PerftLine& entry : suite) {
    int32_t version = 0;
    ASSERT_EQ(read_fen(&pos, entry.fen.c_str(), &version), 1) << entry.fen;
    for (size_t d = 1; d <= entry.counts.size() && entry.counts[d - 1] <= MAX_NODES; ++d, ++runs)
      ASSERT_EQ(perft(&pos, stack.data(), int(d)), entry.counts[d - 1]) << entry.fen << " depth " << d;
  }
  EXPECT_GT(runs, int(suite.size()));
}

TEST(Perft, StandardSuite) { run_suite("standard.epd"); }
TEST(Perft, Chess960Suite) { run_suite("chess960.epd"); }
TEST(Perft, OddFenSuite) { run_suite("odd-fen.epd"); }

}  // namespace
