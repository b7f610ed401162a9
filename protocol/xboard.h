// The xboard front end (CECP version 2): the game record, the command loop and dispatcher,
// moves, the engine-kept clocks, draw claims and the thinking output.
#pragma once

#include <cstdint>

#include "board/movegen.h"
#include "board/types.h"
#include "protocol/options.h"

struct Session;
struct SearchHooks;
struct WordReader;

enum XboardMode : int { MODE_WAIT = 0, MODE_THINK = 1, MODE_PONDER = 2, MODE_ANALYZE = 3 };

// An option's value asked for during a search, applied at its end.
struct PendingOption {
  bool waiting;
  int32_t value;
};

struct Clock {
  int32_t time_left;  // ms
  int32_t moves_to_go;
  bool running;
};

struct TimeControl {
  int32_t base_time;  // ms
  int32_t increment;  // ms
  int32_t moves_per_control;  // 0: one period for the whole game
};

// Room for the legal moves of any position the FEN reader accepts, and the list's sentinel.
constexpr int GAME_MOVE_BUFFER_SIZE = 512;
constexpr int HINT_SIZE = 12;
constexpr int PING_SIZE = 64;
// Room for the thinking lines a ponder search prints before its output is let through.
constexpr int HELD_OUTPUT_SIZE = 8192;
// A ponder search's output waits this long for the interface's first line after the move.
constexpr uint32_t HOLD_OUTPUT_MS = 100;

// The game as the interface sees it. The engine's own position is the search's copy.
struct GameRecord {
  Position position;  // all zero until "new" or "setboard"
  Clock clock[2];
  TimeControl control[2];
  Move ponder_move;
  char ping[PING_SIZE];    // the token of a "ping" still to be answered
  bool ping_waiting;
  int32_t mode;
  int32_t protover;
  int32_t move_time;  // ms per move from "st"; 0 = none
  int32_t nps;        // nodes a second of "st" stands for, from "nps"; 0 = time is time
  bool force;
  bool ponder;
  bool nopost;
  bool ponder_miss;
  char hint[HINT_SIZE];
  ScoredMove move_buffer[GAME_MOVE_BUFFER_SIZE];

  // Kept beside the protocol's own state, for a sound front end:
  uint32_t (*tick)();      // the clock the moves are charged by; tests replace it
  uint32_t last_clock_event;  // tick of the last charged move: the running clock counts from it
  uint32_t quiet_since;       // tick of the search's last poll that found no input
  bool searching;          // a search runs: table sizes wait for its end
  PendingOption pending_options[MAX_OPTION_ROWS];  // by option row: asked for during a search
  int32_t memory_mb;            // the budget of the last "memory"; 0 = none given
  bool search_finished;    // a ponder search or analysis ended by itself: wait for a command
  bool game_changed;       // the game position changed under the running search
  bool chess960;           // "variant fischerandom" chose the O-O notation until "new"
  bool has_move_time;      // "st" was given, also "st 0"; "level" ends it
  bool has_clock;          // "level", "time" or "otim" gave the game a clock
  int32_t told_time[2];    // ms from "time" (0) and "otim" (1), for the engine's next move
  int32_t told;            // bit 1 << k: told_time[k] waits to be set on the clocks
  bool stop_commanded;     // a command, not the search's own limit, stopped the running search
  bool played;             // the running search has played its move
  // A ponder search's thinking lines wait until the interface's next line has been answered
  // (or HOLD_OUTPUT_MS have passed): an interface takes every line before its "pong" as the
  // move's own.
  bool holding_output;
  uint32_t held_since;     // tick at which pondering began
  int32_t held_length;
  char held_output[HELD_OUTPUT_SIZE];
};

// The session speaks xboard over this game: its protocol, its dispatcher and the search's hooks.
void xboard_bind_session(Session* session, GameRecord* game);
// Owns the engine until "quit"; never returns.
[[noreturn]] void xboard_loop();
// Executes the line in the engine's line buffer; 0 after an error or an ignored command.
int xboard_dispatch(Session* session);
void send_features();
// Answers a waiting "ping" with its token.
void answer_ping(GameRecord* game);

// Plays the opponent's move given as the next word; 1 when it was legal.
int xboard_usermove(Session* session, WordReader* words);
// Settles the clock of the side that has just moved and starts the other's.
void charge_clock(Session* session, int colour);
// The clocks the interface sent ("time", "otim") replace the engine's own, the engine
// playing `colour`: the interface's clock is the one that decides a loss on time.
void take_told_times(GameRecord* game, int colour);
// The node limit "nps" and "st" set for the engine's own moves; 0 = none.
int32_t node_budget(const GameRecord* game);
// Ends the holding back of a ponder search's output: its lines are printed when `keep`,
// dropped otherwise (the search they belong to was stopped).
void release_output(GameRecord* game, bool keep);
// The hooks the xboard front end gives the search.
const SearchHooks* xboard_search_hooks();
