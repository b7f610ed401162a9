// Playing at a set strength: the pick among the candidate lines, the levels, and the weaker
// search as a front end sees it (the move it reports, the time it takes, the same move from
// the same seed).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/engine.h"
#include "protocol/session.h"
#include "search/context.h"
#include "eval/eval.h"
#include "protocol/uci.h"
#include "protocol/xboard.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/tables.h"
#include "search/tree.h"
#include "tests/board/board_helpers.h"

namespace {

PVLine line_scoring(int score) {
  PVLine line{};
  line.score = score;
  line.depth = 5;
  line.moves[0] = Move(score & 0xfff) + 1;
  return line;
}

TEST(StrengthChoice, KeepsWithinTheSpreadAndAlwaysMates) {
  const StrengthLevel wide{1000, 4, 250};
  struct Case {
    int scores[4];
    StrengthLevel level;
    std::set<int> allowed;  // every index that may be picked; each must be picked in 300 draws
  };
  const Case cases[] = {
      {{120, 100, 60, -830}, wide, {0, 1, 2}},                   // a queen down is never played
      {{MATE_SCORE - 1, 200, 150, 100}, wide, {0}},             // a mate in one always is
      {{MATE_SCORE - 5, MATE_SCORE - 7, 150, 100}, wide, {0}},  // so is the quickest mate
      {{40, 40, 40, 40}, StrengthLevel{1000, 4, 0}, {0}},  // no spread: the first best
      {{15, 10, -20, -25}, StrengthLevel{1000, 4, 30}, {0, 1}},
  };
  for (const Case& c : cases) {
    PVLine lines[4];
    for (int k = 0; k < 4; ++k) lines[k] = line_scoring(c.scores[k]);
    uint64_t state = 7;
    std::set<int> picked;
    for (int draw = 0; draw < 300; ++draw) picked.insert(choose_line(lines, 4, c.level, &state));
    EXPECT_EQ(picked, c.allowed) << c.scores[0] << " " << c.scores[1];
  }
}

TEST(StrengthLevels, WeakerSettingsSearchLessAndWanderMore) {
  StrengthLevel previous = strength_level(MIN_ELO);
  EXPECT_EQ(strength_level(MIN_ELO - 500).nodes, previous.nodes);
  for (int elo = MIN_ELO + 50; elo <= MAX_ELO; elo += 50) {
    const StrengthLevel level = strength_level(elo);
    EXPECT_GT(level.nodes, previous.nodes) << elo;
    EXPECT_LE(level.spread, previous.spread) << elo;
    // Far less than a queen: a hanging queen that the search sees is always taken.
    EXPECT_LE(level.spread, 400) << elo;
    previous = level;
  }
}

// What the front end heard: the reported line's first move and the best move.
struct Heard {
  Move reported, best;
  int reports, lines_shown;
  int32_t elapsed, budget;
};
Heard heard;

void hear_iteration(void*, const SearchReport* report) {
  heard.reported = report->lines[0].moves[0];
  heard.lines_shown = report->line_count;
  ++heard.reports;
}

void hear_best_move(void* context, const Position*, Move best, Move) {
  const Engine* engine = static_cast<const Engine*>(context);
  heard.best = best;
  heard.elapsed = engine->limits.elapsed;
  heard.budget = engine->limits.budget;
}

constexpr SearchHooks HEARING = {nullptr, hear_iteration, nullptr, hear_best_move, nullptr, nullptr, nullptr};

class StrengthSearch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine_reset(&engine);
    init_search_context(&ctx, &engine);
    allocate_tables(&ctx);
    build_reduction_tables();
    engine.hooks = &HEARING;
    engine.hook_context = &engine;
  }
  static void TearDownTestSuite() { free_tables(&ctx); }

  // The move played at this setting and seed, with movetime_ms for the move and a depth
  // limit. By default the limits are far away and the depth asked for makes the search
  // answer without waiting: only the level's node target ends it, whatever the machine's
  // speed.
  static Move play(const char* fen, int elo, uint64_t seed, int movetime_ms = 1000000, int depth = 40) {
    board_test::load(&ctx.pos, fen);
    clear_tables(&ctx);
    clear_limits(&engine, false);
    clear_search_state(&ctx);
    engine.strength.limit = true;
    engine.strength.elo = elo;
    engine.strength.random_state = seed;
    engine.limits.movetime = movetime_ms;
    engine.limits.depth = depth;
    mark_search_running(&engine);
    heard = Heard{};
    EXPECT_EQ(run_search(&ctx), 1);
    EXPECT_EQ(heard.reports, 1);  // one line, for the move played
    EXPECT_EQ(heard.reported, heard.best);
    EXPECT_EQ(heard.lines_shown, 1);
    engine.strength.limit = false;
    return heard.best;
  }

  static Engine engine;
  static SearchContext ctx;
};

Engine StrengthSearch::engine;
SearchContext StrengthSearch::ctx;

TEST_F(StrengthSearch, TakesAHangingQueenAndMatesInOneAtEveryLevel) {
  struct Case {
    const char* fen;
    const char* move;
  };
  const Case cases[] = {
      {"rnb1kbnr/pppp1ppp/8/4p3/4P2q/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", "f3h4"},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 0 1", "h5f7"},
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "a1a8"},
  };
  for (const Case& c : cases) {
    for (int elo : {MIN_ELO, 1000, 1400}) {
      for (uint64_t seed = 1; seed <= 5; ++seed) {
        const Move m = play(c.fen, elo, seed);
        EXPECT_EQ(board_test::move_text(m, &ctx.pos), c.move) << c.fen << " at " << elo << " seed " << seed;
      }
    }
  }
}

TEST_F(StrengthSearch, TheSeedDecidesTheGame) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  std::set<Move> first_moves;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    const Move m = play(start, 1000, seed);
    EXPECT_EQ(play(start, 1000, seed), m) << "seed " << seed;
    first_moves.insert(m);
  }
  EXPECT_GE(first_moves.size(), 3u);
}

TEST_F(StrengthSearch, UsesTheTimeAFullSearchWouldAndNoMore) {
  play("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", 1000, 3, 80, 0);
  EXPECT_GT(heard.elapsed, heard.budget);  // waited out the budget: no instant answer
  // A depth asked for is a question, answered when the search is done.
  play("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", 1000, 3, 1000000, 2);
  EXPECT_LT(heard.elapsed, heard.budget);
}

// A stop (or under xboard the opponent's other move) that comes while the first iteration
// runs ends the ponder search, also when that iteration passes the level's node target (it
// does at the lowest level in this position from a soak game): the level's own early end
// must not swallow it.
int polls_after_stop;
void stop_at_first_poll(void* context) {
  // The stop, and later a guard against a hang.
  if (polls_after_stop++ == 0 || polls_after_stop > 200) static_cast<Engine*>(context)->stop_requested = true;
}
constexpr SearchHooks STOPPING = {nullptr, hear_iteration, nullptr, hear_best_move, nullptr, nullptr, stop_at_first_poll};

TEST_F(StrengthSearch, AStopDuringTheFirstIterationEndsThePonderSearch) {
  for (int elo : {MIN_ELO, 1000}) {
    board_test::load(&ctx.pos, "2kr4/1pp2p2/b1p3pb/p3r2p/1P5P/P3P1P1/2N1P3/1RK3NR w - - 0 14");
    clear_limits(&engine, true);
    clear_search_state(&ctx);
    engine.strength.limit = true;
    engine.strength.elo = elo;
    engine.limits.wtime = engine.limits.btime = 60000;
    engine.pondering = true;
    mark_search_running(&engine);
    engine.hooks = &STOPPING;
    heard = Heard{};
    polls_after_stop = 0;
    EXPECT_EQ(run_search(&ctx), 1);
    EXPECT_LE(polls_after_stop, 200) << "the stop was lost at " << elo;
    EXPECT_NE(heard.best, 0u);
    engine.hooks = &HEARING;
    engine.pondering = false;
    engine.strength.limit = false;
  }
}

TEST(StrengthOptions, BothProtocolsSetTheSetting) {
  static Session session;
  static GameRecord game;
  session_reset(&session);
  session.game_area = &game;
  struct Case {
    int protocol;
    const char* line;
    bool limit;
    int elo;
  };
  const Case cases[] = {
      {PROTOCOL_UCI, "setoption name UCI_LimitStrength value true", true, DEFAULT_ELO},
      {PROTOCOL_UCI, "setoption name UCI_Elo value 1234", true, 1234},
      {PROTOCOL_UCI, "setoption name UCI_Elo value 100", true, MIN_ELO},
      {PROTOCOL_UCI, "setoption name UCI_Elo value 9999", true, MAX_ELO},
      {PROTOCOL_UCI, "setoption name UCI_LimitStrength value maybe", true, MAX_ELO},  // refused: kept
      {PROTOCOL_UCI, "setoption name UCI_LimitStrength value false", false, MAX_ELO},
      {PROTOCOL_XBOARD, "option UCI_LimitStrength=1", true, MAX_ELO},
      {PROTOCOL_XBOARD, "option UCI_Elo=1400", true, 1400},
      // xboard refuses a value outside the range it was told, and keeps the one before.
      {PROTOCOL_XBOARD, "option UCI_Elo=50", true, 1400},
      {PROTOCOL_XBOARD, "option UCI_LimitStrength=0", false, 1400},
  };
  for (const Case& c : cases) {
    session.protocol = c.protocol;
    std::strcpy(session.line_buffer, c.line);
    if (c.protocol == PROTOCOL_UCI) uci_handle_line(&session);
    if (c.protocol == PROTOCOL_XBOARD) xboard_dispatch(&session);
    EXPECT_EQ(session.engine.strength.limit, c.limit) << c.line;
    EXPECT_EQ(session.engine.strength.elo, c.elo) << c.line;
  }
}

}  // namespace
