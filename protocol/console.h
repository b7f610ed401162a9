// Diagnostics for a person at the console: board, legal moves, hash entries, perft, eval.
#pragma once

struct Session;
struct WordReader;

// word is the command word; rest holds the rest of the line. Returns 1 when it was a
// diagnostic and was carried out (only while no search runs), else 0.
int console_command(Session* session, const char* word, WordReader* rest);
