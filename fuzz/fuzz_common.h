// Helpers shared by the fuzz targets: one-time start-up, splitting an input into lines, and
// keeping fuzzed command lines within what a fuzzing process can afford.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "protocol/session.h"
#include "search/threads.h"
#include "search/tables.h"
#include "startup/startup.h"

namespace fuzz {

// Fixed key seeds: a finding must replay with the same hash keys.
inline void start_engine_tables() {
  init_tables(12345, 67890);
  // The engine's replies are not checked by these targets; formatting them is, writing them is not.
  if (!std::getenv("MAVO_FUZZ_VERBOSE")) {
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  }
}

// Splits the input at newlines; a NUL inside a line ends that line, as it does for the engine.
inline std::vector<std::string> split_lines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.push_back(line.c_str());
      line.clear();
    } else {
      line.push_back(char(data[i]));
    }
  }
  if (!line.empty()) lines.push_back(line.c_str());
  return lines;
}

// The words of a line as the engine splits them: only the blank separates.
inline std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

inline bool starts(const std::string& word, const char* prefix) {
  return word.compare(0, std::strlen(prefix), prefix) == 0;
}

// Replaces every run of digits worth more than `limit` by the limit itself, so that a fuzzed
// table size cannot ask for gigabytes.
inline std::string clamp_numbers(const std::string& line, long limit) {
  std::string out;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] < '0' || line[i] > '9') {
      out.push_back(line[i++]);
      continue;
    }
    size_t j = i;
    long value = 0;
    while (j < line.size() && line[j] >= '0' && line[j] <= '9') {
      if (value <= limit) value = value * 10 + (line[j] - '0');
      ++j;
    }
    out += value > limit ? std::to_string(limit) : line.substr(i, j - i);
    i = j;
  }
  return out;
}

// A perft or bench command that would run for minutes; "perft" up to depth 3 stays.
inline bool is_slow_console_command(const std::vector<std::string>& words, size_t at) {
  const std::string& w = words[at];
  if (w == "bench") return true;
  if (w != "perft") return false;
  if (at + 1 >= words.size()) return false;
  const char* depth = words[at + 1].c_str();
  if (*depth == '+') ++depth;
  long value = 0;
  for (; *depth >= '0' && *depth <= '9' && value < 1000; ++depth) value = value * 10 + (*depth - '0');
  return value > 3;
}

// A fresh engine record for each input, keeping the tables it already has: allocating them
// anew for every input would spend the fuzzer's time in the kernel. They are cleared, and
// brought back to `megabytes` each when an input resized them.
inline void reset_engine(Session* session, int megabytes) {
  TableHandle kept[TABLE_COUNT] = {};
  // The first record is still all zeros: its search has no engine to find the tables through.
  if (session->search.engine) {
    set_search_threads(&session->search, 1);  // an input may have raised Threads
    for (int t = 0; t < TABLE_COUNT; ++t) kept[t] = *table_handle(&session->search, t);
  }
  std::memset(session, 0, sizeof *session);
  session_reset(session);
  SearchContext* ctx = &session->search;
  if (!kept[TABLE_TT].memory) {
    for (int t = 0; t < TABLE_COUNT; ++t) *table_size_field(&session->engine, t) = megabytes;
    allocate_tables(ctx);
    return;
  }
  for (int t = 0; t < TABLE_COUNT; ++t) {
    *table_handle(ctx, t) = kept[t];
    *table_size_field(&session->engine, t) = kept[t].size_mb;
    if (kept[t].size_mb != megabytes) resize_table(ctx, t, megabytes);
  }
  clear_tables(ctx);
}

}  // namespace fuzz
