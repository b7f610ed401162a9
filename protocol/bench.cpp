// The bench searches each position to a fixed depth with cleared tables and fixed hash
// keys, so that its node count is the same on every run and in every build. It searches in
// a record of its own, with tables of its own at their default sizes: the session's record
// and tables are never touched, so nothing of the bench can remain in them.
#include "protocol/bench.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include "board/keys.h"
#include "board/notation.h"
#include "board/position.h"
#include "engine/engine.h"
#include "protocol/session.h"
#include "platform/platform.h"
#include "protocol/report.h"
#include "search/context.h"
#include "search/search.h"
#include "search/tables.h"

namespace {

constexpr int BENCH_DEPTH = 9;
constexpr uint32_t BENCH_SEED[2] = {0x4d61766f, 0x62656e63};

constexpr const char* BENCH_POSITIONS[] = {
    // Openings and middlegames.
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q2/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "rnbqkb1r/pp2pp1p/2p3pn/3p4/PP5P/2P5/3PPPP1/RNBQKBNR w KQkq - 0 5",
    "r1bqkbnr/p1pp1p1p/1pn1p1p1/8/PP6/2P2P2/3PP1PP/RNBQKBNR w KQkq - 0 5",
    "rnb1kbnr/pp1ppp2/7p/q1p3p1/2PP4/4P3/PP2KPPP/RNBQ1BNR w kq - 0 5",
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8",
    "r2q1rk1/pp1bbppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 3 9",
    "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 13",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPPQ2PP/2KR3R w - - 2 14",
    "r2qr1k1/1b1nbppp/p2p1n2/1pp1p3/4P3/2PP1N1P/PPBN1PP1/R1BQR1K1 w - - 0 13",
    "2r2rk1/1bqnbppp/pp1ppn2/8/2PNP3/1PN1BP2/P2QB1PP/2RR2K1 w - - 2 15",
    "r1bq1rk1/pp3ppp/3n4/2p1N3/2B5/7P/PPP2PP1/R2Q1RK1 w - - 0 14",
    "3r1rk1/pp3pp1/2p1bq1p/4p3/2P1P3/1PN2P2/P3Q1PP/3R1RK1 w - - 0 20",
    "r4rk1/pp2qppp/2n1b3/3pP3/3P4/P1PB1N2/5PPP/R2Q1RK1 b - - 0 15",
    "6k1/pp3ppp/4p3/2q5/8/1P2Q1P1/P4P1P/6K1 w - - 0 30",
    // Endgames.
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/8/8/5kp1/P7/8/1K1N4 w - - 0 1",
    "8/pp3k2/2p5/3p4/3P4/2P5/PP3K2/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "8/8/4k3/8/2R5/8/4K3/8 w - - 0 1",
    "8/5pk1/6p1/7p/5P1P/6P1/3r4/4R1K1 w - - 0 40",
    "8/8/1p1k4/p1p1p3/P1P1P3/1P1K4/8/8 w - - 0 1",
    "4k3/8/8/3PK3/8/8/8/8 w - - 0 1",
    "8/3k4/8/8/2b5/8/3KNB2/8 w - - 0 1",
    // Chess960 starts.
    "nrqbbnkr/pppppppp/8/8/8/8/PPPPPPPP/NRQBBNKR w HBhb - 0 1",
    "qrbnkbrn/pppppppp/8/8/8/8/PPPPPPPP/QRBNKBRN w GBgb - 0 1",
    "bqrkrnnb/pppppppp/8/8/8/8/PPPPPPPP/BQRKRNNB w ECec - 0 1",
    "rkbbnnqr/pppppppp/8/8/8/8/PPPPPPPP/RKBBNNQR w HAha - 0 1",
};

// The bench's records and the session it runs for. Input that arrives meanwhile is the
// session's to handle, as during its own search.
struct BenchRun {
  Engine record;
  SearchContext search;
  Session* session;
  HashKeys run_keys, bench_keys;
};

// Polls the session's input under the run's own keys (a command may make a move in the
// game) and hands a stop request on to the bench.
void poll_for_session(void* context) {
  BenchRun* run = static_cast<BenchRun*>(context);
  Session* session = run->session;
  load_keys(&run->run_keys);
  session->engine.hooks->poll_input(session->engine.hook_context);
  load_keys(&run->bench_keys);
  run->record.stop_requested = session->engine.stop_requested;
}

// The time allocation, as a search shows it when the session has debug output on.
void report_allocation(void* context, const SearchLimits* limits) {
  const Session* session = static_cast<BenchRun*>(context)->session;
  if (!session->engine.debug_output) return;
  print_allocation(limits, session->protocol == PROTOCOL_UCI ? "info string" : session->protocol == PROTOCOL_XBOARD ? "#" : "");
}

// The records at their defaults with the tables at their default sizes; false when the
// memory for them cannot be had (a smaller table would change the count).
bool set_up_record(BenchRun* run) {
  engine_reset(&run->record);
  init_search_context(&run->search, &run->record);
  SearchContext* ctx = &run->search;
  const bool full = resize_table(ctx, TABLE_TT, DEFAULT_TT_MB) == DEFAULT_TT_MB &&
                    resize_table(ctx, TABLE_EVAL_CACHE, DEFAULT_EVAL_CACHE_MB) == DEFAULT_EVAL_CACHE_MB &&
                    resize_table(ctx, TABLE_PAWN_CACHE, DEFAULT_PAWN_CACHE_MB) == DEFAULT_PAWN_CACHE_MB;
  if (!full) free_tables(ctx);
  return full;
}

}  // namespace

BenchResult bench_command(Session* session) {
  const std::unique_ptr<BenchRun> run(new (std::nothrow) BenchRun());
  if (!run || !set_up_record(run.get())) {
    std::printf("# bench: not enough memory\n");
    return BenchResult{};
  }
  Engine* engine = &run->record;
  SearchContext* ctx = &run->search;
  // The bench prints nothing from the search but the time allocation, and reads input as a
  // search does: "stop" ends it early.
  SearchHooks listening = {};
  listening.report_allocation = report_allocation;
  if (session->engine.hooks && session->engine.hooks->poll_input) listening.poll_input = poll_for_session;
  engine->hooks = &listening;
  engine->hook_context = run.get();
  run->session = session;
  save_keys(&run->run_keys);
  seed_random(BENCH_SEED[0], BENCH_SEED[1]);
  fill_keys();
  save_keys(&run->bench_keys);
  mark_search_running(&session->engine);  // commands now act as during a search
  session->counting = true;

  bool stopped = false;
  uint64_t nodes = 0;
  uint32_t ms = 0;  // searching only: clearing the tables is not the search's speed
  int32_t fen_version = FEN_STANDARD;
  for (const char* fen : BENCH_POSITIONS) {
    if (!read_fen(&ctx->pos, fen, &fen_version)) continue;
    clear_tables(ctx);
    clear_limits(engine, true);
    clear_search_state(ctx);
    engine->limits = SearchLimits{};
    engine->limits.depth = BENCH_DEPTH;
    engine->tt_seq = 0;
    mark_search_running(engine);
    const uint32_t start = tick_count();
    search_root(ctx);
    ms += tick_count() - start;
    nodes += ctx->stats.node_count;
    if ((stopped = engine->stop_requested)) break;
  }

  load_keys(&run->run_keys);
  free_tables(ctx);
  mark_search_over(&session->engine);
  session->counting = false;
  const uint64_t nps = nodes * 1000 / (ms ? ms : 1);
  std::printf("# bench: %" PRIu64 " nodes %u ms %" PRIu64 " nps%s\n", nodes, ms, nps, stopped ? " (stopped)" : "");
  return BenchResult{true, nodes, nps};
}
