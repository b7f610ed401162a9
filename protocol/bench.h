// The engine's bench command: a fixed search over built-in positions whose node count is the signature of
// the search.
#pragma once

#include <cstdint>

struct Session;

struct BenchResult {
  bool ran;  // false: the tables could not be had, and nothing was searched
  uint64_t nodes, nps;
};

// Prints "# bench: <nodes> nodes <ms> ms <nps> nps". Searches in a record and tables of its
// own, so the session's position, options, tables and hash keys stay as they were.
BenchResult bench_command(Session* session);
