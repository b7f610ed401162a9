// The engine's own reader of standard-input lines, over the platform's raw reads. Lines
// already read in are counted as waiting input, so two lines sent in one burst both arrive.
#pragma once

#include <cstdint>

enum LineResult : int { LINE_END = 0, LINE_READ = 1, LINE_TOO_LONG = 2 };

// Reads the next line whole into line (capacity bytes, terminator included), without its
// newline and a carriage return before it. A line that does not fit is dropped whole and
// LINE_TOO_LONG returned; LINE_END at end of input.
int read_input_line(char* line, int capacity);
// Reads at most max_chars characters of the next line into text (max_chars + 1 bytes); the
// rest of a longer line stays for the next read. Returns 0 at end of input.
int read_line_start(char* text, int max_chars);
// Nonzero when a whole line (or the end of input) is waiting, so that reading it would not
// wait. Never blocks.
int input_available();
// The tick when the line last read arrived, as near as the reader can tell: for a line that
// a poll found waiting, the last poll that found none (it came after that), so that time
// spent off the processor before the poll counts as spent.
uint32_t input_line_tick();
// 1 once a read has met the end of input and nothing unread is left.
int input_ended();
