// Table sizes: the announced range, and a machine that cannot give what was asked for.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/protocol/transcript.h"
#include "tests/protocol/uci_search_helpers.h"
#include "tests/protocol/xboard_session.h"

namespace {

// The engine's resident memory in MB, from Linux's /proc; -1 where there is none.
long resident_mb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024;
  return -1;
}

// A table is in memory when "uciok" or "readyok" says the engine is ready, not only once a
// search has written to it: the first search must not pay for its pages.
TEST(ProtocolTables, TablesAreInMemoryWhenTheEngineSaysItIsReady) {
  uci_test::Uci uci;
  const long at_start = resident_mb(uci.session().pid());
  if (at_start < 0) GTEST_SKIP() << "no /proc here";
  EXPECT_GE(at_start, 128) << "the default 128 MB table after uciok";
  uci.send({"setoption name Hash value 512", "isready"});
  uci.read_until("readyok");
  EXPECT_GE(resident_mb(uci.session().pid()), 512);
  uci.end();
}

// The resident memory after "memory 64" and "cores N", in that order or the other.
long resident_after_memory_and_cores(int threads, bool cores_first) {
  XboardSession s;
  const std::string memory = "memory 64", cores = "cores " + std::to_string(threads);
  s.send(cores_first ? cores : memory);
  s.send(cores_first ? memory : cores);
  s.sync();
  const long mb = resident_mb(s.pid());
  EXPECT_EQ(s.finish(), 0);
  return mb;
}

// xboard's "memory" is the budget of all tables, the caches of every thread included, in
// whichever order "memory" and "cores" come: eight threads take about what one does, where
// seven more threads' caches on top of the same table would be 28 MB more. (Compared with one
// thread, not with a fixed figure: the program's own memory differs by build.)
TEST(ProtocolTables, XboardMemoryHoldsEveryThreadsCaches) {
  if (resident_after_memory_and_cores(1, true) < 0) GTEST_SKIP() << "no /proc here";
  for (const bool cores_first : {true, false}) {
    SCOPED_TRACE(cores_first ? "cores, then memory" : "memory, then cores");
    EXPECT_LE(resident_after_memory_and_cores(8, cores_first), resident_after_memory_and_cores(1, cores_first) + 14);
  }
}

// Under a 1 GB address limit the engine starts with its default tables, then cannot have
// 4096 MB or more: it halves the request until a table fits and keeps answering.
TEST(ProtocolTables, SizeThatCannotBeHadFallsBackBySize) {
  if (!ADDRESS_LIMIT_WORKS) GTEST_SKIP() << "address-space limits do not combine with the sanitizer";
  struct Case {
    const char* command;
    const char* pattern;
  };
  const Case cases[] = {
      {"setoption name Hash value 4096", "info string Transposition table: 4096 MB not available, using (128|256|512) MB"},
      {"setoption name Hash value 100000", "info string Transposition table: 8192 MB not available, using (128|256|512) MB"},
      {"setoption name Eval_Cache_MB value 8192", "info string Evaluation cache: 8192 MB not available, using (128|256|512) MB"},
      {"setoption name Pawn_Info_Cache_MB value 8192", "info string Pawn cache: 8192 MB not available, using (128|256|512) MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const EngineRun run = run_engine(join_lines({"uci", "debug on", c.command, "isready", "quit"}), 60, 1024);
    expect_clean_exit(run);
    EXPECT_EQ(lines_matching(run.out, c.pattern).size(), 1u) << run.out;
    EXPECT_EQ(lines_matching(run.out, "readyok").size(), 1u) << run.out;
    // Without debug output nothing is said of it (a value beyond the range is said clamped).
    const EngineRun quiet = run_engine(join_lines({"uci", c.command, "isready", "quit"}), 60, 1024);
    EXPECT_TRUE(lines_matching(quiet.out, "info string .*not available.*").empty()) << quiet.out;
  }
}

}  // namespace
