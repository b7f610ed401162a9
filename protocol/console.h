// Diagnostics for a person at the console: board, legal moves, hash entries, perft, eval.
#pragma once

struct Engine;

// words[0] is the command word; the rest of the line follows. Returns 1 when it was a
// diagnostic and was carried out (only while idle), else 0.
int console_command(Engine* engine, char** words, int count);
