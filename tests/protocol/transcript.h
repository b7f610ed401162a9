// Protocol transcripts: lines sent to the engine and the lines it must print, as one text.
//
//   > text     a line sent (">" alone sends an empty line)
//   < text     a line expected exactly; a final "$" marks where trailing blanks end
//   ~ regex    a line expected to match the regular expression as a whole
//   @handshake the lines of the UCI identification and option block
//   @console   the same block under "cuci": a person's Info_Depth starts deeper
//
// All input is sent at once and standard input is then closed; the engine must print exactly
// the expected lines, in order, and exit with status 0.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/protocol/engine_process.h"

inline const std::vector<std::string>& uci_handshake_lines() {
  static const std::vector<std::string> lines = {
      "id name Mavo 0.9.2",
      "id author Pendrel",
      "option name Hash type spin default 128 min 1 max 8192",
      "option name Eval_Cache_MB type spin default 3 min 1 max 8192",
      "option name Pawn_Info_Cache_MB type spin default 1 min 1 max 8192",
      "option name Clear_Hash type button",
      "option name Ponder type check default true",
      "option name MultiPV type spin default 1 min 1 max 10",
      "option name FEN_Version type combo var Standard var X-FEN var Chess960 var Arena default Standard",
      "option name UCI_ShowCurrLine type check default false",
      "option name UCI_Chess960 type check default false",
      "option name Info_Depth type spin default 1 min 1 max 64",
      "option name UCI_LimitStrength type check default false",
      "option name UCI_Elo type spin default 1750 min 600 max 1750",
      "option name Move Overhead type spin default 0 min 0 max 5000",
      "option name UCI_ShowWDL type check default false",
      "option name Threads type spin default 1 min 1 max 256",
#if MAVO_SYZYGY
      "option name SyzygyPath type string default <empty>",
      "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
      "option name Syzygy50MoveRule type check default true",
      "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
#endif
      "uciok",
  };
  return lines;
}

inline std::string uci_handshake_text() {
  std::string text;
  for (const std::string& line : uci_handshake_lines()) text += line + '\n';
  return text;
}

// The output split at newlines; a last line without its newline is kept and marked.
inline std::vector<std::string> split_output(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no newline>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

struct ExpectedLine {
  std::string text;
  bool regex = false;
};

struct Transcript {
  std::string input;
  std::vector<ExpectedLine> expected;
};

inline Transcript parse_transcript(const std::string& text) {
  Transcript t;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    if (line.empty()) continue;
    const std::string body = line.size() > 2 ? line.substr(2) : "";
    if (line[0] == '>') {
      t.input += body + '\n';
    } else if (line[0] == '<') {
      t.expected.push_back({!body.empty() && body.back() == '$' ? body.substr(0, body.size() - 1) : body});
    } else if (line[0] == '~') {
      t.expected.push_back({body, true});
    } else if (line == "@handshake" || line == "@console") {
      for (std::string h : uci_handshake_lines()) {
        if (line == "@console" && h.rfind("option name Info_Depth ", 0) == 0)
          h = "option name Info_Depth type spin default 16 min 1 max 64";
        t.expected.push_back({h});
      }
    } else {
      ADD_FAILURE() << "transcript line without a known prefix: " << line;
    }
  }
  return t;
}

// A clean run: the engine exited by itself with status 0 and wrote nothing to stderr.
inline void expect_clean_exit(const EngineRun& run) {
  EXPECT_EQ(run.problem, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

inline void expect_transcript(const std::string& text) {
  const Transcript t = parse_transcript(text);
  const EngineRun run = run_engine(t.input);
  expect_clean_exit(run);
  const std::vector<std::string> got = split_output(run.out);
  const size_t n = std::min(got.size(), t.expected.size());
  for (size_t i = 0; i < n; ++i) {
    const ExpectedLine& want = t.expected[i];
    const bool same = want.regex ? std::regex_match(got[i], std::regex(want.text)) : got[i] == want.text;
    if (!same) {
      ADD_FAILURE() << "output line " << i + 1 << "\n  got:      \"" << got[i] << "\"\n  expected: "
                    << (want.regex ? "match of " : "") << "\"" << want.text << "\"\nwhole output:\n"
                    << run.out;
      return;
    }
  }
  EXPECT_EQ(got.size(), t.expected.size()) << "whole output:\n" << run.out;
}

// Sends "uci" and the lines, checks a clean exit and the handshake, and returns what the
// engine printed after the handshake.
inline std::string uci_session(const std::vector<std::string>& lines) {
  std::vector<std::string> all = {"uci"};
  all.insert(all.end(), lines.begin(), lines.end());
  const EngineRun run = run_engine(join_lines(all));
  expect_clean_exit(run);
  const std::string handshake = uci_handshake_text();
  if (run.out.compare(0, handshake.size(), handshake) != 0) {
    ADD_FAILURE() << "no handshake at the start of:\n" << run.out;
    return run.out;
  }
  return run.out.substr(handshake.size());
}

// The lines of the output that match the regular expression, in order.
inline std::vector<std::string> lines_matching(const std::string& output, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (const std::string& line : split_output(output))
    if (std::regex_match(line, re)) found.push_back(line);
  return found;
}
