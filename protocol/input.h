// Input lines for both front ends: the idle loop's read, the poll during a search, and the
// end of the run.
#pragma once

struct Engine;

// Reads the next line into the engine's line buffer, waiting for it. A line too long for
// the buffer is dropped (a debug line says so); the end of input ends the run as "quit".
void read_command_line(Engine* engine);
// When a whole line is waiting, reads it and runs it through the front end's dispatcher.
void poll_input(Engine* engine);
// Frees the three tables and ends the process with status 0.
[[noreturn]] void quit_engine(Engine* engine);
