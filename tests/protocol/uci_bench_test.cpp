// "bench": a fixed amount of work, the same in every run, that leaves the session as it was.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/protocol/uci_search_helpers.h"

namespace {

using namespace uci_test;

// A game in which the perpetual check has been played once, so the history matters, and two
// lines asked for.
const char* const SETUP[] = {"setoption name MultiPV value 2",
                             "position fen 6k1/1q4p1/8/7Q/8/2rr4/6PP/7K w - - 0 1 moves h5e8 g8h7 e8h5 h7g8"};

long long bench_nodes(Uci* uci) {
  uci->send({"bench"});
  const std::vector<std::string> out = uci->read_until("# bench: .*");
  std::smatch m;
  if (!std::regex_match(out.back(), m, std::regex(R"(# bench: (\d+) nodes \d+ ms \d+ nps)"))) {
    ADD_FAILURE() << out.back();
    return -1;
  }
  EXPECT_EQ(out.size(), 1u) << join_lines(out);
  return std::stoll(m[1]);
}

std::string fen_line(Uci* uci) {
  uci->send({"printposition"});
  const std::string fen = uci->read_until("#   FEN: .*").back();
  uci->read_until("#       a  b  c  d  e  f  g  h.*");
  uci->read_until("");
  return fen;
}

// The score lines without their times.
std::vector<std::string> untimed(const std::vector<std::string>& out) {
  std::vector<std::string> lines;
  for (const std::string& line : out)
    if (line.rfind("info score", 0) == 0) lines.push_back(std::regex_replace(line, std::regex(" time \\d+ "), " "));
  lines.push_back(out.empty() ? "" : out.back());
  return lines;
}

struct Session {
  long long first = 0, second = 0;
  std::string fen_before, fen_after;
  std::vector<std::string> shallow, deep;
};

// With bench between the set-up and the searches, or only after them.
void run(Session* s, bool bench_first) {
  Uci uci;
  uci.send({SETUP[0], SETUP[1]});
  s->fen_before = fen_line(&uci);
  if (bench_first) {
    s->first = bench_nodes(&uci);
    s->fen_after = fen_line(&uci);
    s->second = bench_nodes(&uci);
  }
  s->shallow = untimed(uci.search({"go depth 1"}));
  s->deep = untimed(uci.search({"go depth 6"}));
  if (!bench_first) s->first = bench_nodes(&uci);
  uci.end();
}

TEST(UciBench, SameCountEveryRunAndTheSessionIsUnchanged) {
  Session with, without;
  std::thread other([&] { run(&without, false); });
  run(&with, true);
  other.join();

  EXPECT_GT(with.first, 0);
  EXPECT_EQ(with.second, with.first);
  EXPECT_EQ(without.first, with.first);
  EXPECT_EQ(with.fen_after, with.fen_before);
  EXPECT_EQ(with.fen_before, without.fen_before);
  // The repetition is still seen (history and keys restored), two lines are still printed,
  // and the search finds what it finds without a bench.
  ASSERT_EQ(with.shallow.size(), 3u) << join_lines(with.shallow);
  EXPECT_NE(with.shallow[0].find("info score cp 0 depth 1 "), std::string::npos) << with.shallow[0];
  EXPECT_EQ(with.shallow, without.shallow);
  EXPECT_EQ(with.deep, without.deep);
}

// The bench searches in tables of its own: the session's entries outlive it.
TEST(UciBench, TheSessionsTableEntriesRemain) {
  Uci uci;
  uci.search({"position startpos", "go depth 5"});
  uci.send({"position startpos moves e2e4"});  // the root is not stored, its children are
  auto entries = [&] {
    uci.send({"printhash", "isready"});
    return uci.read_until("readyok");
  };
  const std::vector<std::string> before = entries();
  ASSERT_GT(before.size(), 2u) << join_lines(before);  // the heading, an entry, readyok
  EXPECT_GT(bench_nodes(&uci), 0);
  EXPECT_EQ(entries(), before);
  uci.end();
}

}  // namespace
