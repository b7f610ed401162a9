// Input lines for both front ends: the idle loop's read, the poll during a search, and the
// end of the run.
#pragma once

struct Session;

// Reads the next line into the engine's line buffer, waiting for it; 1 when one was read.
// A line too long for the buffer is dropped (a debug line says so). The end of input ends
// the run as "quit" when no search runs; else see end_of_input, and 0 is returned.
int read_command_line(Session* session);
// When a whole line is waiting, reads it and runs it through the front end's dispatcher.
void poll_input(Session* session);
// The end of input during a search: the search stops at once, whatever its limits, and its
// move is printed. A count (perft, bench) goes on to its end.
void end_of_input(Session* session);
// Frees the three tables and ends the process with status 0.
[[noreturn]] void quit_engine(Session* session);
