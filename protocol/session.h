// What a front end keeps for the whole run: the shared engine record, the main search
// context, and its own state (the protocol, the notation in use, the xboard game, the line
// buffer).
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "search/context.h"

struct GameRecord;

enum Protocol : int { PROTOCOL_NONE = 0, PROTOCOL_UCI = 1, PROTOCOL_XBOARD = 2 };

// Input lines are read whole up to this size (a long game's move list fits); longer ones
// are dropped.
constexpr int LINE_BUFFER_SIZE = (1 << 20) + 2;

struct Session {
  Engine engine;
  SearchContext search;  // the main search's: its position is the one the next search starts from
  int32_t protocol;
  int32_t fen_version;  // the notation in use: the option's, or a Chess960 FEN's for its game
  bool counting;        // while perft or the bench runs: the end of input lets it finish
  GameRecord* game_area;               // the xboard game; null under UCI
  int (*dispatch)(Session* session);  // runs the line in the line buffer, as the idle loop does
  char line_buffer[LINE_BUFFER_SIZE];
};

// Options to their defaults, tables forgotten (not freed), start position, no protocol yet.
// Called once on a zeroed record, before the tables are allocated.
void session_reset(Session* session);
// Clears the search limits and state after a search; under UCI the clocks too.
void clear_search(Session* session);
