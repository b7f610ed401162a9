// Setting up positions: the start position, FEN in and out, and the from-scratch validator.
#pragma once

#include "board/types.h"

extern const char* const START_FEN;

void set_start_position(Position* pos);
// Reads standard FEN, X-FEN and Chess960 castling fields. On success returns 1 and, when the
// castling field names rook files, sets *fen_version to Chess960 (2). On failure returns 0 and
// leaves the position and *fen_version untouched.
int read_fen(Position* pos, const char* text, int32_t* fen_version);
// Room write_fen needs: the longest board field, all rights, and two 11-character counters.
constexpr int FEN_TEXT_SIZE = 128;
// Writes the FEN of the position into out (FEN_TEXT_SIZE bytes); returns the length with NUL.
// The castling field is written as write_castling_field writes it.
int write_fen(const Position* pos, char* out, bool castling_by_file = false);
// The castling field into out (at least 5 bytes, NUL-terminated): K, Q, k and q, where a
// right's rook is the outermost of its wing, else that rook's file (X-FEN); with by_file
// every right as its rook's file (Shredder-FEN, "HAha"); "-" for none. Returns its length.
int write_castling_field(const Position* pos, bool by_file, char* out);

// Recomputes every derived field and compares; 1 when the position is consistent.
int position_is_ok(const Position* pos);
// Keeps the undo stack from overflowing on long games: drops all but the recent entries
// that the draw tests can still reach. Call before making a game move.
void history_make_room(Position* pos);

constexpr int HISTORY_GAME_LIMIT = HISTORY_SIZE - 256;  // the rest is for the search line
constexpr int HISTORY_KEEP = 128;                       // more than the fifty-move window
