// The engine under xboard, driven line by line: a test sends lines when it chooses and reads
// the output up to a line it waits for, so that a command can reach a running search (the end
// of input would end the engine instead). A deadline turns a hang into a failed test.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/protocol/engine_process.h"

class XboardSession {
 public:
  // Starts the engine and passes the handshake ("xboard", "protover 2", the feature block).
  explicit XboardSession(int deadline_seconds = 60) : session_(deadline_seconds) {
    send("xboard");
    send("protover 2");
    wait_for("feature done=1");
  }
  XboardSession(const XboardSession&) = delete;
  XboardSession& operator=(const XboardSession&) = delete;
  ~XboardSession() { finish(); }

  void send(const std::string& line) { session_.send_line(line); }

  pid_t pid() const { return session_.pid(); }

  // The lines up to and including the first that matches the pattern as a whole; a failure
  // (with the lines seen) when the output ends or the deadline passes first.
  std::vector<std::string> wait_for(const std::string& pattern) {
    bool found = false;
    std::vector<std::string> lines = session_.read_until(pattern, &found);
    if (!found) {
      std::string seen;
      for (const std::string& l : lines) seen += "  " + l + "\n";
      ADD_FAILURE() << "no line matching \"" << pattern << "\" ("
                    << (session_.problem().empty() ? "output ended" : session_.problem()) << "); lines seen:\n"
                    << seen;
    }
    return lines;
  }

  // Sends a ping and returns the lines before its pong: all the output up to now.
  std::vector<std::string> sync() {
    const std::string id = std::to_string(++pings_);
    send("ping " + id);
    std::vector<std::string> lines = wait_for("pong " + id);
    if (!lines.empty()) lines.pop_back();
    return lines;
  }

  // "quit", then the exit status (-1 when the engine had to be killed or did not start).
  int finish() {
    if (finished_) return status_;
    finished_ = true;
    send("quit");
    const EngineRun run = session_.finish();
    status_ = run.problem.empty() ? run.status : -1;
    return status_;
  }

 private:
  EngineSession session_;
  int pings_ = 0;
  bool finished_ = false;
  int status_ = -1;
};

// "%3d %6d %10d %10d " and the moves, each followed by a blank (a mate's score has 7 places).
inline const char* const THINKING_LINE = R"([ \d]{2}\d [ \d-]{5,6}\d [ \d]{9}\d [ \d]{9}\d (\S+ )+)";

inline bool is_thinking(const std::string& line) { return std::regex_match(line, std::regex(THINKING_LINE)); }

inline int thinking_depth(const std::string& line) { return std::stoi(line.substr(0, 3)); }

inline int thinking_score(const std::string& line) { return std::stoi(line.substr(3, 8)); }

inline std::vector<std::string> thinking_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  for (const std::string& l : lines)
    if (is_thinking(l)) found.push_back(l);
  return found;
}

// The move of the last line when it is a "move" line, else empty.
inline std::string moved(const std::vector<std::string>& lines) {
  return !lines.empty() && lines.back().rfind("move ", 0) == 0 ? lines.back().substr(5) : "";
}
