// The command line: "bench" alone runs the bench and ends, "--help" and "--version" say what
// the program is and end; any other arguments are ignored.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>

#include "tests/protocol/engine_process.h"

namespace {

struct Output {
  std::string text;
  int status = -1;
};

// Runs the engine with the given arguments (quoted for the shell) and input (whole lines, or
// none); the timeout only guards against a hang.
Output run_with_arguments(const std::string& arguments, const std::string& input) {
  const std::string command = "timeout 600 '" MAVO_BINARY "' " + arguments + " <<'END'\n" + input + "END\n";
  Output out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, n);
  const int status = pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

TEST(CommandLine, BenchPrintsItsLineThenNodesAndSpeedAndReadsNoInput) {
  // Empty input: a tester may start the bench with nothing on its standard input.
  const Output out = run_with_arguments("bench", "");
  ASSERT_EQ(out.status, 0) << out.text;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(out.text, m, std::regex(R"(# bench: (\d+) nodes \d+ ms (\d+) nps\n(\d+) nodes (\d+) nps\n)")))
      << out.text;
  EXPECT_EQ(m[3], m[1]);
  EXPECT_EQ(m[4], m[2]);

  // The same count as the protocol's command (the end of input lets it finish first).
  const EngineRun uci = run_engine("uci\nbench\n", 600);
  std::smatch u;
  ASSERT_TRUE(std::regex_search(uci.out, u, std::regex(R"(# bench: (\d+) nodes)"))) << uci.out;
  EXPECT_EQ(u[1], m[1]);
}

// A newcomer who asks gets an answer instead of a program that waits silently for input.
TEST(CommandLine, HelpAndVersionSayWhatItIsAndEnd) {
  const Output version = run_with_arguments("--version", "uci\n");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.text, "Mavo 0.9.2\n");
  const Output help = run_with_arguments("--help", "uci\n");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.text.rfind("Mavo 0.9.2: a chess engine", 0), 0u) << help.text;
  for (const char* word : {"\n  uci ", "\n  xboard ", "\n  cuci ", "\n  cxboard ", "\n  mavo bench "})
    EXPECT_NE(help.text.find(word), std::string::npos) << word << " in\n" << help.text;
  EXPECT_EQ(help.text.find("uciok"), std::string::npos) << "it read its input";
}

TEST(CommandLine, OtherArgumentsAreIgnored) {
  for (const char* arguments : {"Bench", "'bench' 'bench'", "--bench", "perft 5", "''", "--help --version"}) {
    SCOPED_TRACE(arguments);
    const Output out = run_with_arguments(arguments, "uci\nquit\n");
    EXPECT_EQ(out.status, 0);
    EXPECT_NE(out.text.find("\nuciok\n"), std::string::npos) << out.text;
    EXPECT_EQ(out.text.find("bench"), std::string::npos) << out.text;
  }
}

}  // namespace
