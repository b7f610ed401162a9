// Searching on several threads: every helper searches the same root through the one shared
// transposition table, and they part ways by what they find there. The main thread alone
// reads input and reports; the helpers are started when the thread count is set and wait
// between searches.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/engine.h"
#include "platform/platform.h"
#include "search/context.h"

struct SearchPool;

constexpr int BUSY_SLOTS = 1 << 15;

// One helper: its own copy of the shared record for the search (limits off, no hooks, its
// own stop request), its own search context, its thread.
struct HelperThread {
  SearchPool* pool;
  Engine engine;
  SearchContext ctx;
  PlatformThread thread;
  uint32_t seen_generation;  // the last search it ran; under the pool's lock
  bool quit;                 // under the pool's lock
  int32_t tt_used_at_start;  // the table's fill when its search began
};

struct SearchPool {
  int32_t count;  // threads searching, the main one included
  HelperThread* helpers[MAX_THREADS];  // [0, count - 1)
  WaitPoint* wait;
  uint32_t generation;  // raised for every search; under the lock
  int32_t running;      // helpers still searching; under the lock
  std::atomic<bool> stop;  // raised by the main thread when its search ends
  std::atomic<uint32_t> nodes[MAX_THREADS];  // each helper's node count, published as it goes
  std::atomic<uint32_t> tb_hits[MAX_THREADS];  // and its endgame-table hits
  std::atomic<uint32_t> busy[BUSY_SLOTS];  // the moves some thread is searching now (busy_slot)
};

// Brings the main context's helpers to count - 1 (count brought into 1 .. MAX_THREADS),
// starting or ending threads; only between searches. Returns the threads now searching,
// the main one included: fewer when the system gives no more.
int set_search_threads(SearchContext* main, int count);
// Threads searching beside and with the main one: 1 without helpers.
int search_thread_count(const SearchContext* main);

// Within the search (search_root and the periodic check).
// The helpers start on the main context's root position and limits.
void start_helpers(SearchContext* main);
// Raises their stop request and waits until every one has left its search.
void stop_helpers(SearchContext* main);
// The main thread's nodes and those the helpers have published.
uint32_t total_nodes(const SearchContext* main);
// The main thread's table hits and those the helpers have published.
uint32_t total_tb_hits(const SearchContext* main);
// The statistics of all threads, summed.
SearchStats total_stats(const SearchContext* main);
// The pool a searching thread belongs to: null when it searches alone.
inline SearchPool* shared_pool(const SearchContext* ctx) { return ctx->pool ? ctx->pool : ctx->helper_of; }
// The slot that marks move m of the position with this key as being searched, and the tag
// a thread writes there meanwhile (never 0, the free slot's).
inline std::atomic<uint32_t>* busy_slot(SearchPool* pool, uint64_t key, Move m, uint32_t* tag) {
  const uint64_t h = key ^ (uint64_t(m) * 0x9E3779B97F4A7C15ull);
  *tag = uint32_t(h >> 32) | 1;
  return &pool->busy[(h >> 20) & (BUSY_SLOTS - 1)];
}
// A helper's part of the periodic check: its nodes published, the main thread's stop taken.
void helper_check(SearchContext* helper);
