// The UCI front end: handshake, options, position set-up and the line dispatcher.
#pragma once

struct Session;

// Prints the identification block, owns the engine until "quit"; never returns.
[[noreturn]] void uci_loop();
// The session speaks UCI: its protocol, its dispatcher and the search's hooks.
void uci_bind_session(Session* session);
// Processes session->line_buffer; 0 when a command on it failed.
int uci_handle_line(Session* session);
// The identification and option block, ending in "uciok"; each option's default is the
// value the record starts the session with.
void uci_print_identification(Session* session);
