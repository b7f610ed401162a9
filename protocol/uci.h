// The UCI front end: handshake, options, position set-up and the line dispatcher.
#pragma once

struct Engine;

// Prints the identification block, owns the engine until "quit"; never returns.
[[noreturn]] void uci_loop();
// Processes engine->line_buffer; 0 when a command on it failed.
int uci_handle_line(Engine* engine);
// The identification and option block, ending in "uciok"; each option's default is the
// value the record starts the session with.
void uci_print_identification(Engine* engine);
