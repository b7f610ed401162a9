// Helpers for UCI sessions that search: a session past its handshake, and the report lines
// of a search taken apart.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

#include "tests/protocol/engine_process.h"
#include "tests/protocol/transcript.h"

namespace uci_test {

// A UCI session past its handshake.
class Uci {
 public:
  explicit Uci(int deadline_seconds = 60) : session_(deadline_seconds) {
    session_.send_line("uci");
    bool found = false;
    const std::vector<std::string> lines = session_.read_until("uciok", &found);
    EXPECT_TRUE(found) << session_.problem();
    EXPECT_EQ(lines, uci_handshake_lines());
  }

  // The lines in one write.
  void send(std::initializer_list<std::string> lines) { session_.send(join_lines(lines)); }
  std::vector<std::string> read_until(const std::string& pattern) {
    bool found = false;
    std::vector<std::string> lines = session_.read_until(pattern, &found);
    EXPECT_TRUE(found) << "no line matching \"" << pattern << "\" (" << session_.problem() << ") in:\n"
                       << join_lines(lines);
    return lines;
  }
  // Sends the lines (the last one a "go") and returns the output up to its "bestmove".
  std::vector<std::string> search(std::initializer_list<std::string> lines) {
    send(lines);
    return read_until("bestmove .*");
  }
  // Ends the input; the engine must exit cleanly, printing only `rest` on the way.
  void end(const std::string& rest = "") {
    const EngineRun run = session_.finish();
    expect_clean_exit(run);
    EXPECT_EQ(run.out, rest);
  }
  EngineRun finish() { return session_.finish(); }
  EngineSession& session() { return session_; }

 private:
  EngineSession session_;
};

// A fresh session given the lines at once, the last a "go": the output up to its "bestmove".
// The input stays open meanwhile, so that the search runs to its limit.
inline std::vector<std::string> searched(const std::vector<std::string>& lines) {
  Uci uci;
  uci.session().send(join_lines(lines));
  std::vector<std::string> out = uci.read_until("bestmove .*");
  uci.end();
  return out;
}

// "info score ..." taken apart; the line must have the exact form, with a blank after each move.
struct ScoreLine {
  std::string kind;  // "cp" or "mate"
  int value = 0, depth = 0, multipv = 0;  // multipv 0: the single-line form
  long long nodes = 0, time = 0;
  std::vector<std::string> pv;
};

inline bool parse_score_line(const std::string& line, ScoreLine* s) {
  static const std::regex re(
      R"(info score (cp|mate) (-?\d+) depth (\d+) nodes (\d+) time (\d+) (?:multipv (\d+) )?pv ((?:[a-h][1-8][a-h][1-8][qrbn]? |O-O |O-O-O )*))");
  std::smatch m;
  if (!std::regex_match(line, m, re)) return false;
  s->kind = m[1];
  s->value = std::stoi(m[2]);
  s->depth = std::stoi(m[3]);
  s->nodes = std::stoll(m[4]);
  s->time = std::stoll(m[5]);
  s->multipv = m[6].matched ? std::stoi(m[6]) : 0;
  s->pv.clear();
  const std::string moves = m[7];
  for (size_t start = 0; start < moves.size();) {
    const size_t blank = moves.find(' ', start);
    s->pv.push_back(moves.substr(start, blank - start));
    start = blank + 1;
  }
  return true;
}

// Every "info score" line of the output, in order; a malformed one fails the test.
inline std::vector<ScoreLine> score_lines(const std::vector<std::string>& output) {
  std::vector<ScoreLine> lines;
  for (const std::string& line : output) {
    if (line.rfind("info score", 0) != 0) continue;
    ScoreLine s;
    if (parse_score_line(line, &s)) {
      lines.push_back(s);
    } else {
      ADD_FAILURE() << "malformed score line: \"" << line << "\"";
    }
  }
  return lines;
}

struct BestMove {
  std::string move, ponder;  // ponder empty when the line has none
};

// The last line must be "bestmove X" or "bestmove X ponder Y".
inline BestMove best_move(const std::vector<std::string>& output) {
  static const std::regex re(R"(bestmove (\S+)(?: ponder (\S+))?)");
  std::smatch m;
  if (output.empty() || !std::regex_match(output.back(), m, re)) {
    ADD_FAILURE() << "no bestmove line at the end of:\n" << join_lines(output);
    return {};
  }
  return {m[1], m[2].matched ? std::string(m[2]) : ""};
}

inline std::vector<std::string> matching(const std::vector<std::string>& output, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (const std::string& line : output)
    if (std::regex_match(line, re)) found.push_back(line);
  return found;
}

}  // namespace uci_test
