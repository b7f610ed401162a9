// Evaluations per second over positions met along random playouts from the opening book,
// with the caches empty, with only the pawn cache filled, and with both filled.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/eval.h"
#include "engine/engine.h"
#include "startup/startup.h"

namespace {

constexpr int BOOK_LINES = 250;
constexpr int PLIES_PER_LINE = 16;

// The evaluation reads only the board part of the position, not the undo stack, so the
// positions are kept and copied without it.
constexpr size_t BOARD_BYTES = offsetof(Position, history);
struct BoardPart {
  unsigned char bytes[BOARD_BYTES];
};

// What the evaluation reads and writes: a position, the two caches and their counters.
struct EvalRecord {
  Position pos;
  EvalCaches caches;
  SearchStats stats;
};
EvalRecord engine;
std::vector<BoardPart> boards;

void load_positions() {
  static Position pos;
  static ScoredMove buffer[256];
  const std::string path = std::string(MAVO_SHARED_DIR) + "/openings/standard.epd";
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) {
    std::fprintf(stderr, "cannot open the opening book\n");
    return;
  }
  std::mt19937 rng(1);
  char line[256];
  for (int n = 0; n < BOOK_LINES && std::fgets(line, sizeof line, file); ++n) {
    int32_t version = 0;
    if (!read_fen(&pos, line, &version)) continue;
    for (int ply = 0; ply < PLIES_PER_LINE; ++ply) {
      MoveList list;
      init_move_list(&list, &pos, buffer);
      gen_legal_moves(&list);
      if (list.count == 0) break;
      make_move(&pos, list.begin[rng() % uint32_t(list.count)].move);
      BoardPart b;
      std::memcpy(b.bytes, &pos, BOARD_BYTES);
      boards.push_back(b);
    }
  }
  std::fclose(file);
}

void setup() {
  init_tables(1, 2);
  set_start_position(&engine.pos);
  table_allocate(&engine.caches.eval_cache, DEFAULT_EVAL_CACHE_MB, sizeof(EvalCacheEntry));
  table_allocate(&engine.caches.pawn_cache, DEFAULT_PAWN_CACHE_MB, sizeof(PawnEntry));
  load_positions();
}

// One evaluation of every position, with the full window (no lazy exit).
int evaluate_all() {
  int sum = 0;
  for (const BoardPart& b : boards) {
    std::memcpy(&engine.pos, b.bytes, BOARD_BYTES);
    sum += evaluate(&engine.pos, &engine.caches, &engine.stats, -30000, 30000);
  }
  return sum;
}

void count_positions(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(boards.size()));
  state.counters["positions"] = double(boards.size());
}

// Cache hit rates are those of the last pass.
void report(benchmark::State& state) {
  count_positions(state);
  const SearchStats& s = engine.stats;
  state.counters["eval_hit%"] = s.eval_calls ? 100.0 * s.eval_hits / s.eval_calls : 0;
  state.counters["pawn_hit%"] = s.pawn_calls ? 100.0 * s.pawn_hits / s.pawn_calls : 0;
}

void BM_EvaluateCold(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    table_clear(&engine.caches.eval_cache);
    table_clear(&engine.caches.pawn_cache);
    engine.stats = SearchStats{};
    state.ResumeTiming();
    benchmark::DoNotOptimize(evaluate_all());
  }
  report(state);
}

void BM_EvaluatePawnCacheWarm(benchmark::State& state) {
  evaluate_all();
  for (auto _ : state) {
    state.PauseTiming();
    table_clear(&engine.caches.eval_cache);
    engine.stats = SearchStats{};
    state.ResumeTiming();
    benchmark::DoNotOptimize(evaluate_all());
  }
  report(state);
}

void BM_EvaluateWarm(benchmark::State& state) {
  evaluate_all();
  for (auto _ : state) {
    state.PauseTiming();
    engine.stats = SearchStats{};
    state.ResumeTiming();
    benchmark::DoNotOptimize(evaluate_all());
  }
  report(state);
}

// The cost of copying the positions in, included in the figures above.
void BM_CopyOnly(benchmark::State& state) {
  for (auto _ : state) {
    for (const BoardPart& b : boards) {
      std::memcpy(&engine.pos, b.bytes, BOARD_BYTES);
      benchmark::ClobberMemory();
    }
  }
  count_positions(state);
}

BENCHMARK(BM_EvaluateCold);
BENCHMARK(BM_EvaluatePawnCacheWarm);
BENCHMARK(BM_EvaluateWarm);
BENCHMARK(BM_CopyOnly);

}  // namespace

int main(int argc, char** argv) {
  setup();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
