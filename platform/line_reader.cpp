// Standard input is read in chunks into one process-wide buffer, as a C stream would be.
#include "platform/line_reader.h"

#include <cstdint>
#include <cstring>

#include "platform/platform.h"

// Defined once here, the source every platform shares; platform.h says what it means.
bool gui_mode = true;

namespace {

constexpr int CHUNK_SIZE = 1 << 16;

struct InputBuffer {
  char data[CHUNK_SIZE];
  int start, end;  // unread bytes are data[start, end)
  bool at_end;     // a read returned end of input
  // When the input was last seen without a waiting line; bytes found by a poll arrived
  // after it. The stamp of the last refill, and of the last line read.
  uint32_t quiet_tick, refill_tick, line_tick;
};

InputBuffer input;

// Reads more input behind what is unread; false at end of input. A read that may wait
// stamps what it brings with the time it returned; a poll's, with the last quiet poll.
bool refill(bool waits = true) {
  if (input.at_end) return false;
  if (input.start > 0) {
    std::memmove(input.data, input.data + input.start, size_t(input.end - input.start));
    input.end -= input.start;
    input.start = 0;
  }
  if (input.end == CHUNK_SIZE) return true;  // full: the caller consumes first
  const int n = read_stdin(input.data + input.end, CHUNK_SIZE - input.end);
  input.refill_tick = waits ? tick_count() : input.quiet_tick;
  if (waits) input.quiet_tick = input.refill_tick;
  if (n == 0) {
    input.at_end = true;
    return false;
  }
  input.end += n;
  return true;
}

bool line_buffered() { return std::memchr(input.data + input.start, '\n', size_t(input.end - input.start)); }

}  // namespace

int read_input_line(char* line, int capacity) {
  int length = 0;
  bool too_long = false, any = false;
  for (;;) {
    const char* begin = input.data + input.start;
    const int unread = input.end - input.start;
    const char* newline = static_cast<const char*>(std::memchr(begin, '\n', size_t(unread)));
    const int take = newline ? int(newline - begin) : unread;
    if (take > 0) any = true;
    if (!too_long && length + take < capacity) {
      std::memcpy(line + length, begin, size_t(take));
      length += take;
    } else {
      too_long = true;
    }
    input.start += take;
    if (newline) {
      ++input.start;
      break;
    }
    if (!refill()) {
      if (!any) return LINE_END;
      break;  // a last line without its newline still counts
    }
  }
  input.line_tick = input.refill_tick;
  if (too_long) {
    line[0] = '\0';
    return LINE_TOO_LONG;
  }
  if (length > 0 && line[length - 1] == '\r') --length;
  line[length] = '\0';
  return LINE_READ;
}

int read_line_start(char* text, int max_chars) {
  int length = 0;
  while (length < max_chars) {
    if (input.start == input.end && !refill()) break;
    const char c = input.data[input.start++];
    if (c == '\n') break;
    text[length++] = c;
  }
  text[length] = '\0';
  return length > 0 || !input.at_end || input.start < input.end;
}

int input_available() {
  if (line_buffered() || input.at_end) return 1;
  // Take in what the descriptor has without waiting; a partial line is not yet input.
  while (stdin_ready()) {
    if (input.end - input.start == CHUNK_SIZE) return 1;
    refill(false);
    if (input.at_end || line_buffered()) return 1;
  }
  input.quiet_tick = tick_count();
  return 0;
}

uint32_t input_line_tick() { return input.line_tick; }

int input_ended() { return input.at_end && input.start == input.end; }
