// The helper threads. Between searches each waits on the pool's wait point for the next
// generation; a search copies the main thread's root and limits into each, raises the
// generation, and at its end raises the stop request and waits for every helper to return.
//
// The table is shared without locks. Each entry is two words, each read and written whole
// (as relaxed atomics, search/tt.cpp); a probe may see the key of one write with the data of
// another. That data is still a whole entry some thread stored, so its score, bound and depth
// are those of a real search (no worse than a key collision), and its move, which may not be
// legal here, is only ever used for ordering among generated legal moves, checked before
// it enters a reported line (extend_pv_line, and the exact-hit line of search_pv).
#include "search/threads.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "search/search.h"
#include "search/tables.h"

namespace {

// Helpers are told apart by the depth they start at: every other one skips the first
// iteration, so that they reach the table's deeper entries at different moments.
void helper_main(void* arg) {
  HelperThread* h = static_cast<HelperThread*>(arg);
  SearchPool* pool = h->pool;
  wait_point_lock(pool->wait);
  for (;;) {
    while (!h->quit && h->seen_generation == pool->generation) wait_point_wait(pool->wait);
    if (h->quit) break;
    h->seen_generation = pool->generation;
    wait_point_unlock(pool->wait);
    search_root(&h->ctx);
    h->ctx.published_nodes->store(h->ctx.stats.node_count, std::memory_order_relaxed);
    h->ctx.published_tb_hits->store(h->ctx.stats.tb_hits, std::memory_order_relaxed);
    wait_point_lock(pool->wait);
    if (--pool->running == 0) wait_point_wake_all(pool->wait);
  }
  wait_point_unlock(pool->wait);
}

// The helper's caches at the engine's sizes.
void size_caches(HelperThread* h, const Engine* engine) {
  resize_table(&h->ctx, TABLE_EVAL_CACHE, engine->eval_cache_mb);
  resize_table(&h->ctx, TABLE_PAWN_CACHE, engine->pawn_cache_mb);
}

HelperThread* start_helper(SearchPool* pool, SearchContext* main, int index) {
  HelperThread* h = new (std::nothrow) HelperThread();
  if (!h) return nullptr;
  h->pool = pool;
  h->engine = *main->engine;
  h->engine.hooks = nullptr;
  h->engine.hook_context = nullptr;
  init_search_context(&h->ctx, &h->engine);
  h->ctx.helper_index = index;
  h->ctx.stop_signal = &pool->stop;
  h->ctx.published_nodes = &pool->nodes[index];
  h->ctx.published_tb_hits = &pool->tb_hits[index];
  h->ctx.helper_of = pool;
  // resize_table keeps the size it reached in the record: the helper's copy, not the shared one.
  size_caches(h, main->engine);
  h->seen_generation = pool->generation;
  if (!thread_start(&h->thread, helper_main, h)) {
    free_tables(&h->ctx);
    delete h;
    return nullptr;
  }
  return h;
}

// Raises the stop request and waits until no helper searches.
void wait_for_helpers(SearchPool* pool) {
  pool->stop.store(true, std::memory_order_relaxed);
  wait_point_lock(pool->wait);
  while (pool->running > 0) wait_point_wait(pool->wait);
  wait_point_unlock(pool->wait);
}

void end_helper(SearchPool* pool, HelperThread* h) {
  wait_point_lock(pool->wait);
  h->quit = true;
  wait_point_wake_all(pool->wait);
  wait_point_unlock(pool->wait);
  thread_join(&h->thread);
  table_free(&h->ctx.caches.eval_cache);
  table_free(&h->ctx.caches.pawn_cache);
  delete h;
}

}  // namespace

int search_thread_count(const SearchContext* main) { return main->pool ? main->pool->count : 1; }

int set_search_threads(SearchContext* main, int count) {
  count = std::clamp(count, 1, MAX_THREADS);
  SearchPool* pool = main->pool;
  if (!pool && count > 1) {
    pool = new (std::nothrow) SearchPool();
    if (!pool) return 1;
    pool->wait = wait_point_create();
    if (!pool->wait) {
      delete pool;
      return 1;
    }
    pool->count = 1;
    main->pool = pool;
  }
  if (!pool) return 1;
  // "quit" may come during a search: its helpers stop first.
  if (pool->count > count) wait_for_helpers(pool);
  while (pool->count > count) end_helper(pool, pool->helpers[--pool->count - 1]);
  while (pool->count < count) {
    HelperThread* h = start_helper(pool, main, pool->count);
    if (!h) break;
    pool->helpers[pool->count++ - 1] = h;
  }
  const int reached = pool->count;
  if (reached == 1) {
    // One thread searches exactly as without a pool.
    wait_point_destroy(pool->wait);
    delete pool;
    main->pool = nullptr;
  }
  return reached;
}

void start_helpers(SearchContext* main) {
  SearchPool* pool = main->pool;
  wait_point_lock(pool->wait);
  for (int k = 0; k < pool->count - 1; ++k) {
    HelperThread* h = pool->helpers[k];
    // The shared record as the main thread's search has it, less what only the main thread
    // does: the helpers report nothing, read no input, and run until told to stop.
    const TableHandle eval_cache = h->ctx.caches.eval_cache, pawn_cache = h->ctx.caches.pawn_cache;
    h->engine = *main->engine;
    h->engine.hooks = nullptr;
    h->engine.hook_context = nullptr;
    h->engine.stop_requested = false;
    h->engine.pondering = false;
    SearchLimits* l = &h->engine.limits;
    l->infinite = true;
    l->depth = l->nodes = l->mate = 0;
    h->ctx.caches.eval_cache = eval_cache;
    h->ctx.caches.pawn_cache = pawn_cache;
    h->ctx.pos = main->pos;
    // The root moves the main thread searches (the endgame tables may have cut them), and
    // what the tables said of the root.
    const MoveList* root = &main->state.plies[0].moves;
    l->search_moves_given = true;
    l->search_move_count = 0;
    for (const ScoredMove* e = root->begin; e != root->end; ++e) l->search_moves[l->search_move_count++] = e->move;
    h->ctx.state.tb_pieces = main->state.tb_pieces;
    h->ctx.state.root_in_tables = main->state.root_in_tables;
    h->ctx.state.root_wdl = main->state.root_wdl;
    h->tt_used_at_start = h->engine.tt.used;
    pool->nodes[k + 1].store(0, std::memory_order_relaxed);
    pool->tb_hits[k + 1].store(0, std::memory_order_relaxed);
  }
  pool->stop.store(false, std::memory_order_relaxed);
  pool->running = pool->count - 1;
  ++pool->generation;
  wait_point_wake_all(pool->wait);
  wait_point_unlock(pool->wait);
}

void stop_helpers(SearchContext* main) {
  SearchPool* pool = main->pool;
  wait_for_helpers(pool);
  // The entries the helpers filled count in the table's fill.
  TableHandle* tt = &main->engine->tt;
  for (int k = 0; k < pool->count - 1; ++k) {
    const HelperThread* h = pool->helpers[k];
    tt->used = int32_t(std::min<int64_t>(tt->count, int64_t(tt->used) + h->engine.tt.used - h->tt_used_at_start));
    tt->written |= h->engine.tt.written;
  }
}

uint32_t total_nodes(const SearchContext* main) {
  uint32_t nodes = main->stats.node_count;
  if (const SearchPool* pool = main->pool)
    for (int k = 1; k < pool->count; ++k) nodes += pool->nodes[k].load(std::memory_order_relaxed);
  return nodes;
}

uint32_t total_tb_hits(const SearchContext* main) {
  uint32_t hits = main->stats.tb_hits;
  if (const SearchPool* pool = main->pool)
    for (int k = 1; k < pool->count; ++k) hits += pool->tb_hits[k].load(std::memory_order_relaxed);
  return hits;
}

SearchStats total_stats(const SearchContext* main) {
  SearchStats total = main->stats;
  const SearchPool* pool = main->pool;
  if (!pool) return total;
  for (int k = 0; k < pool->count - 1; ++k) {
    const uint32_t* from = reinterpret_cast<const uint32_t*>(&pool->helpers[k]->ctx.stats);
    uint32_t* to = reinterpret_cast<uint32_t*>(&total);
    for (size_t i = 0; i < sizeof total / sizeof(uint32_t); ++i) to[i] += from[i];
  }
  return total;
}

void helper_check(SearchContext* helper) {
  helper->published_nodes->store(helper->stats.node_count, std::memory_order_relaxed);
  helper->published_tb_hits->store(helper->stats.tb_hits, std::memory_order_relaxed);
  if (helper->stop_signal->load(std::memory_order_relaxed)) helper->engine->stop_requested = true;
}
