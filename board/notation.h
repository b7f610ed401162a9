// Move text in coordinate notation, with every castling form on input.
#pragma once

#include <cstdio>

#include "board/types.h"

// FEN_Version values, which also select how castling is written.
enum FenVersion : int { FEN_STANDARD = 0, FEN_XFEN = 1, FEN_CHESS960 = 2, FEN_ARENA = 3 };

// The move the text names in this position, every field set as the generator sets it;
// NO_MOVE when the text is not a move of the side to move. Legality is not tested.
Move parse_move(const char* text, const Position* pos);
// Writes at most five characters and a NUL (buffer of 6 bytes).
void format_move(char* buffer, Move m, const Position* pos, int mode);
void print_move(FILE* stream, Move m, const Position* pos, int mode);
