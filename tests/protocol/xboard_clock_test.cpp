// The clocks the xboard front end keeps itself, charged move by move against a fake tick, and
// the opponent's move as it arrives during a ponder search: no process, no sleeping.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "board/makemove.h"
#include "board/notation.h"
#include "engine/engine.h"
#include "protocol/session.h"
#include "protocol/xboard.h"

namespace {

uint32_t fake_now = 0;
uint32_t fake_tick() { return fake_now; }

class XboardClock : public testing::Test {
 protected:
  // Large records, as in the front end.
  static Session session;
  static GameRecord game;

  void SetUp() override {
    std::memset(&session, 0, sizeof session);
    std::memset(&game, 0, sizeof game);
    session_reset(&session);
    session.protocol = PROTOCOL_XBOARD;
    session.game_area = &game;
    session.engine.hooks = xboard_search_hooks();
    session.engine.hook_context = &session;
    session.dispatch = xboard_dispatch;
    game.tick = fake_tick;
    fake_now = 1000000;
  }

  // A command line through the dispatcher, as the loop would run it.
  static std::string dispatch(const std::string& line) {
    std::strcpy(session.line_buffer, line.c_str());
    testing::internal::CaptureStdout();
    xboard_dispatch(&session);
    return testing::internal::GetCapturedStdout();
  }

  // A side's move that took ms on the fake clock, charged as the engine or the opponent.
  static void engine_move(int ms) {
    session.engine.limits.start_time = fake_now;  // the search starts
    fake_now += uint32_t(ms);
    charge_clock(&session, game.position.side);
  }
  static std::string opponent_move(const std::string& move, int ms) {
    fake_now += uint32_t(ms);
    return dispatch("usermove " + move);
  }
};

Session XboardClock::session;
GameRecord XboardClock::game;

TEST_F(XboardClock, LevelSetsBothClocks) {
  struct Case {
    const char* level;
    int32_t base, increment, moves;
  };
  const Case cases[] = {
      {"level 40 5 0", 300000, 0, 40},   {"level 0 2:30 3", 150000, 3000, 0}, {"level 0 0:10 0.1", 10000, 100, 0},
      {"level 0 0.5 0", 30000, 0, 0},   {"level 60 1:05 0", 65000, 0, 60},  {"level 0 10 10", 600000, 10000, 0},
      // Out of range: times are kept within a day and more, counts and times not below 0.
      {"level 0 99999999999 1e300", 100000000, 100000000, 0}, {"level 0 -3 1", 0, 1000, 0},
      {"level 40 2147483647:59 0", 100000000, 0, 40},
      // A clock of 0 is a clock (python-chess sends it below a second, then "time").
      {"level 0 0:0 0", 0, 0, 0}, {"level 9 0:00 0", 0, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    dispatch("st 7");
    EXPECT_EQ(dispatch(c.level), "");
    for (int colour = WHITE; colour <= BLACK; ++colour) {
      EXPECT_EQ(game.control[colour].base_time, c.base);
      EXPECT_EQ(game.control[colour].increment, c.increment);
      EXPECT_EQ(game.control[colour].moves_per_control, c.moves);
      EXPECT_EQ(game.clock[colour].time_left, c.base);
      EXPECT_EQ(game.clock[colour].moves_to_go, c.moves);
    }
    EXPECT_EQ(game.move_time, 0);  // "level" ends "st"
  }
  // A malformed level is refused; the one before holds.
  const char* const refused[] = {"level x y z", "level -5 -3 -1",
                                 "level 40 5x 0", "level 0 5 y",   "level 0 :30 0", "level 0 1:x 0"};
  dispatch("level 40 5 0");
  for (const char* level : refused) {
    SCOPED_TRACE(level);
    EXPECT_EQ(dispatch(level), std::string("Error (bad time control): ") + level + "\n");
    EXPECT_EQ(game.control[WHITE].base_time, 300000);
    EXPECT_EQ(game.control[BLACK].moves_per_control, 40);
  }
  dispatch("st 10");
  EXPECT_EQ(game.move_time, 10000);
  EXPECT_EQ(session.engine.limits.movetime, 10000);  // at once, not only at the next "new"
  dispatch("st 0:30");
  EXPECT_EQ(game.move_time, 30000);
}

// "time" and "otim" (centiseconds) set the engine's and the opponent's clock when the engine
// next has to move: on "go", or on the opponent's move outside force mode.
TEST_F(XboardClock, TimeAndOtimSetTheClocksForTheEnginesMove) {
  dispatch("new");
  dispatch("level 40 5 0");
  EXPECT_EQ(dispatch("time 1234"), "");
  EXPECT_EQ(dispatch("otim 567"), "");
  dispatch("go");  // the engine plays White
  EXPECT_EQ(game.clock[WHITE].time_left, 12340);
  EXPECT_EQ(game.clock[BLACK].time_left, 5670);

  dispatch("new");
  dispatch("time 800");
  dispatch("otim 900");
  opponent_move("e2e4", 5);  // the engine plays Black
  EXPECT_EQ(game.clock[BLACK].time_left, 8000);
  EXPECT_EQ(game.clock[WHITE].time_left, 9000);

  // Fed moves in force mode, the times wait for "go"; a negative time is an empty clock.
  dispatch("new");
  dispatch("force");
  dispatch("time -20");
  opponent_move("e2e4", 5);
  EXPECT_EQ(game.clock[BLACK].time_left, 300000);
  dispatch("go");
  EXPECT_EQ(game.clock[BLACK].time_left, 0);
}

TEST_F(XboardClock, MovesChargeTheRunningClockAndHandItOver) {
  dispatch("new");
  dispatch("level 40 5 0");
  dispatch("go");
  engine_move(250);
  EXPECT_EQ(game.clock[WHITE].time_left, 300000 - 250);
  EXPECT_EQ(game.clock[WHITE].moves_to_go, 39);
  EXPECT_FALSE(game.clock[WHITE].running);
  EXPECT_TRUE(game.clock[BLACK].running);
  // The engine's move on the game position, as its report plays it.
  make_move(&game.position, parse_move("e2e4", &game.position));
  // The opponent's time runs from the engine's move to the arrival of the reply.
  EXPECT_EQ(opponent_move("e7e5", 400), "");
  EXPECT_EQ(game.clock[BLACK].time_left, 300000 - 400);
  EXPECT_EQ(game.clock[BLACK].moves_to_go, 39);
  EXPECT_TRUE(game.clock[WHITE].running);
  EXPECT_EQ(game.clock[WHITE].time_left, 300000 - 250);
  EXPECT_EQ(game.mode, MODE_THINK);
}

TEST_F(XboardClock, IncrementIsAddedAfterTheTimeUsed) {
  dispatch("new");
  dispatch("level 0 1 2");
  dispatch("go");
  int32_t expected = 60000;
  for (int used : {100, 2500, 0, 1999}) {
    engine_move(used);
    expected += 2000 - used;
    EXPECT_EQ(game.clock[WHITE].time_left, expected) << used;
    EXPECT_EQ(game.clock[WHITE].moves_to_go, 0);
    game.clock[WHITE].running = true;  // White's turn again, for the test
  }
}

TEST_F(XboardClock, FortiethMoveStartsANewPeriod) {
  dispatch("new");
  dispatch("level 40 5 0");
  dispatch("go");
  for (int move = 1; move <= 40; ++move) {
    engine_move(100);
    game.clock[WHITE].running = true;
    if (move == 39) {
      EXPECT_EQ(game.clock[WHITE].moves_to_go, 1);
      EXPECT_EQ(game.clock[WHITE].time_left, 300000 - 39 * 100);
    }
  }
  EXPECT_EQ(game.clock[WHITE].moves_to_go, 40);
  EXPECT_EQ(game.clock[WHITE].time_left, 2 * 300000 - 40 * 100);
}

// In force mode no clock runs: the time between two forced moves (an interface replaying or
// editing a game) is not charged.
TEST_F(XboardClock, StoppedClocksCountMovesButNoTime) {
  dispatch("new");
  dispatch("level 40 5 0");
  dispatch("force");
  EXPECT_EQ(opponent_move("e2e4", 5000), "");
  EXPECT_EQ(opponent_move("e7e5", 5000), "");
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    EXPECT_EQ(game.clock[colour].time_left, 300000);
    EXPECT_EQ(game.clock[colour].moves_to_go, 39);
  }
  EXPECT_EQ(game.mode, MODE_WAIT);
}

TEST_F(XboardClock, IllegalMoveChangesNothing) {
  dispatch("new");
  dispatch("level 40 5 0");
  dispatch("playother");
  const GameRecord before = game;
  EXPECT_EQ(opponent_move("e2e5", 700), "Illegal move: e2e5\n");
  EXPECT_EQ(opponent_move("e7e5", 700), "Illegal move: e7e5\n");  // White to move
  EXPECT_EQ(std::memcmp(&game.clock, &before.clock, sizeof game.clock), 0);
  EXPECT_EQ(game.position.hash_key, before.position.hash_key);
  EXPECT_EQ(game.position.ply, before.position.ply);
  EXPECT_EQ(game.mode, MODE_WAIT);
}

// The opponent's move during a ponder search: the expected one lets the search go on as a
// timed one; another stops it and keeps it from playing.
TEST_F(XboardClock, PonderHitAndMiss) {
  for (const bool hit : {true, false}) {
    SCOPED_TRACE(hit ? "hit" : "miss");
    SetUp();
    dispatch("new");
    dispatch("level 0 1 0");
    dispatch("force");
    dispatch("usermove e2e4");
    // As after the engine's e2e4 with "hard": pondering on e7e5, Black's clock running.
    game.force = false;
    game.mode = MODE_PONDER;
    game.ponder_move = parse_move("e7e5", &game.position);
    game.clock[BLACK].running = true;
    mark_search_running(&session.engine);
    session.engine.pondering = true;
    session.engine.limits.start_time = fake_now;
    session.engine.limits.budget = 1000;
    game.searching = true;
    game.quiet_since = fake_now + 250;  // the last poll that found no input
    EXPECT_EQ(opponent_move(hit ? "e7e5" : "d7d5", 300), "");
    game.searching = false;
    // The search's time still counts from the start of pondering, as its nodes do; a hit
    // extends the budget to count from the move's arrival.
    EXPECT_EQ(session.engine.limits.start_time, fake_now - 300);
    EXPECT_EQ(session.engine.limits.budget, hit ? 1000 + 250 : 1000);
    EXPECT_EQ(game.clock[BLACK].time_left, 60000 - 250);
    EXPECT_TRUE(game.clock[WHITE].running);
    EXPECT_EQ(game.mode, MODE_THINK);
    EXPECT_EQ(game.ponder_move, 0u);
    EXPECT_EQ(session.engine.pondering, !hit);  // a hit turns the search into a timed one
    EXPECT_EQ(session.engine.stop_requested, !hit);  // a miss stops it
    EXPECT_EQ(game.ponder_miss, !hit);
  }
}

}  // namespace
