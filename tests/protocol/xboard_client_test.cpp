// The xboard front end as client libraries and people drive it: a node limit left over from
// a move, a game that is over, pondering that must not speak before the interface's ping
// is answered, refused values that keep the previous ones, and help at the console.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/protocol/transcript.h"
#include "tests/protocol/xboard_session.h"

namespace {

// Reads thinking lines until one of at least `depth`; false when `most` lines come first (a
// search that keeps starting again from depth 1) or the output stops.
bool reaches_depth(XboardSession* s, int depth, int most = 60) {
  for (int n = 0; n < most; ++n) {
    const std::vector<std::string> lines = s->wait_for(THINKING_LINE);
    if (lines.empty()) return false;
    if (thinking_depth(lines.back()) >= depth) return true;
  }
  return false;
}

// The engine's output after the feature block, the lines sent with input then closed.
std::string after_features(const std::vector<std::string>& lines, const char* first = "xboard") {
  std::vector<std::string> all = {first, "protover 2"};
  all.insert(all.end(), lines.begin(), lines.end());
  const EngineRun run = run_engine(join_lines(all));
  expect_clean_exit(run);
  const std::string done = "feature done=1\n";
  const size_t at = run.out.find(done);
  return at == std::string::npos ? run.out : run.out.substr(at + done.size());
}

// python-chess's node limit is "nps 1" and "st N". The analysis after such a move (after
// "force", or "new") has no node limit: it deepens, and it still hears "exit" and "ping".
TEST(XboardClients, AnalysisAfterANodeLimitedMoveHasNoNodeLimit) {
  for (const char* between : {"force", "new"}) {
    SCOPED_TRACE(between);
    XboardSession s(30);
    s.send("new");
    s.send("force");
    s.send("nps 1");
    s.send("st 1");
    s.send("go");
    s.wait_for("move .*");
    s.send(between);
    s.send("analyze");
    EXPECT_TRUE(reaches_depth(&s, 5));
    s.send("exit");
    s.sync();
    EXPECT_EQ(s.finish(), 0);
  }
}

// Pondering after a node-limited move has no node limit either (it deepens, once); the
// pondered move when played is searched afresh within the limit.
TEST(XboardClients, PonderingAfterANodeLimitedMoveHasNoNodeLimit) {
  XboardSession s(30);
  s.send("new");
  s.send("nps 1");
  s.send("st 300");
  s.send("hard");
  s.send("go");
  s.wait_for("move .*");
  const std::vector<std::string> hint = s.wait_for("Hint: .*");
  ASSERT_FALSE(hint.empty());
  EXPECT_TRUE(reaches_depth(&s, 6));
  s.sync();
  s.send("usermove " + hint.back().substr(6));
  const std::vector<std::string> thinking = thinking_lines(s.wait_for("move .*"));
  ASSERT_FALSE(thinking.empty());
  // The ponder search, already past depth 6, may print deeper lines before the move is read;
  // a line of depth 1 can only come from a fresh search.
  const bool afresh = std::any_of(thinking.begin(), thinking.end(),
                                  [](const std::string& l) { return thinking_depth(l) == 1; });
  EXPECT_TRUE(afresh) << "not searched afresh: " << thinking.front();
  EXPECT_LE(std::stol(thinking.back().substr(22, 10)), 300) << thinking.back();
  EXPECT_EQ(s.finish(), 0);
}

// Asked to move in a game that is over, the engine gives the result and no move.
TEST(XboardClients, GoOnAFinishedGameGivesTheResult) {
  const struct {
    std::vector<std::string> lines;
    const char* result;
  } cases[] = {
      {{"setboard R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "go"}, "1-0 {White mates}"},
      {{"setboard 6k1/8/8/8/8/8/5PPP/r5K1 w - - 0 1", "go"}, "0-1 {Black mates}"},
      {{"setboard k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", "go"}, "1/2-1/2 {Stalemate}"},
      // Played into: the opponent mates the engine.
      {{"setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "playother", "usermove a1a8"}, "1-0 {White mates}"},
      // Still over, asked again.
      {{"setboard R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "go", "go"}, "1-0 {White mates}\n1-0 {White mates}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.front() + " / " + c.lines.back());
    std::vector<std::string> lines = c.lines;
    lines.push_back("ping 4");
    EXPECT_EQ(after_features(lines), std::string(c.result) + "\npong 4\n");
  }
}

// An analysis of a position without moves waits; when the game changes it analyses again.
TEST(XboardClients, AnalysisOfAFinishedGameWaitsForAChange) {
  XboardSession s;
  s.send("setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  s.send("force");
  s.send("usermove a1a8");
  s.send("analyze");
  EXPECT_TRUE(s.sync().empty());
  s.send("undo");
  EXPECT_TRUE(reaches_depth(&s, 2));
  s.send("exit");
  s.sync();
}

// After its move a pondering engine prints nothing but the hint before it has answered the
// interface's next line (python-chess pings and reads every line before the pong as the
// move's own); the ponder search's lines follow. An interface that sends nothing gets them
// after a short wait.
TEST(XboardClients, PonderOutputWaitsForTheInterfacesPing) {
  // A depth, not a clock, ends each search: a loaded machine must not cut a move to one
  // without a reply to ponder on. The ponder search may so end before the ping comes.
  XboardSession s(30);
  s.send("new");
  s.send("sd 6");
  s.send("hard");
  s.send("post");
  s.send("go");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::string move = moved(s.wait_for("move .*"));
    ASSERT_FALSE(move.empty());
    std::string hint;
    if (round < 2) {
      // Late enough that the ponder search has lines to show, well within the hold.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      s.send("ping " + std::to_string(round));
      const std::vector<std::string> before = s.wait_for("pong " + std::to_string(round));
      ASSERT_EQ(before.size(), 2u) << join_lines(before);
      ASSERT_EQ(before[0].substr(0, 6), "Hint: ");
      hint = before[0].substr(6);
    } else {
      const std::vector<std::string> before = s.wait_for("Hint: .*");
      ASSERT_EQ(before.size(), 1u) << join_lines(before);
      hint = before[0].substr(6);
    }
    // The ponder search has been running: its lines come, from depth 1 on.
    const std::vector<std::string> lines = s.wait_for(THINKING_LINE);
    ASSERT_EQ(lines.size(), 1u) << join_lines(lines);
    EXPECT_EQ(thinking_depth(lines[0]), 1) << lines[0];
    s.send("usermove " + hint);
  }
  s.wait_for("move .*");
  EXPECT_EQ(s.finish(), 0);
}

// A refused value leaves the one before in force.
TEST(XboardClients, RefusedValuesKeepThePreviousOnes) {
  {
    XboardSession s;
    s.send("new");
    s.send("sd 3");
    s.send("sd abc");
    s.send("go");
    const std::vector<std::string> thinking = thinking_lines(s.wait_for("move .*"));
    ASSERT_FALSE(thinking.empty());
    EXPECT_EQ(thinking_depth(thinking.back()), 3);
  }
  {
    XboardSession s;
    s.send("option Debug=1");
    s.send("new");
    s.send("st 5");
    s.send("st abc");
    s.send("sd 1");
    s.send("go");
    EXPECT_EQ(lines_matching(join_lines(s.wait_for("move .*")), "# Budget: 4980 .*").size(), 1u);
  }
  {
    // One node a second and "st 1": one node, the first iteration's move.
    XboardSession s;
    s.send("new");
    s.send("nps 1");
    s.send("st 1");
    s.send("nps -1");
    s.send("go");
    EXPECT_EQ(thinking_lines(s.wait_for("move .*")).size(), 1u);
  }
}

TEST(XboardClients, HelpListsTheCommands) {
  for (const char* first : {"cxboard", "xboard"}) {
    SCOPED_TRACE(first);
    const std::string out = after_features({"help", "ping 1"}, first);
    const std::vector<std::string> lines = split_output(out);
    ASSERT_GE(lines.size(), 10u) << out;
    EXPECT_EQ(lines.back(), "pong 1");
    for (size_t k = 0; k + 1 < lines.size(); ++k) EXPECT_EQ(lines[k].substr(0, 2), "# ") << lines[k];
    for (const char* command : {"new", "usermove", "go", "force", "level", "st", "setboard", "undo", "analyze", "quit"})
      EXPECT_NE(out.find(command), std::string::npos) << command;
  }
}

}  // namespace
