// POSIX versions of the clock and the input test.
#include "platform/platform.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

uint32_t tick_count() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint32_t(uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000);
}

int input_waiting(int /*gui_mode*/) {
  // Characters already read into the stdio buffer come first: a poll would not see them.
  // glibc exposes the buffer through the FILE fields; anything else asks the descriptor.
  const long buffered = long(stdin->_IO_read_end - stdin->_IO_read_ptr);
  if (buffered > 0) return int(buffered);
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  if (poll(&fd, 1, 0) <= 0) return 0;
  int bytes = 0;
  if (ioctl(STDIN_FILENO, FIONREAD, &bytes) == 0 && bytes > 0) return bytes;
  // Readable with no bytes: end of input, which the reader must see as well.
  return (fd.revents & (POLLIN | POLLHUP)) ? 1 : 0;
}
