// POSIX versions of the clock and of standard input.
#include "platform/platform.h"

#include <errno.h>
#include <signal.h>
#include <poll.h>
#include <time.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

int gui_mode = 1;

uint32_t tick_count() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint32_t(uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000);
}

void sleep_ms(int ms) {
  const timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

int read_stdin(char* buffer, int size) {
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, size_t(size));
    if (n >= 0) return int(n);
    if (errno != EINTR) return 0;
  }
}

// A terminal in canonical mode turns readable only when a whole line has been typed, so
// the same test serves a person at a console and a pipe from an interface.
int stdin_ready() {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  if (poll(&fd, 1, 0) <= 0) return 0;
  return (fd.revents & (POLLIN | POLLHUP | POLLERR)) ? 1 : 0;
}

int stdin_is_terminal() { return isatty(STDIN_FILENO); }

void ignore_interrupt_signal() { signal(SIGINT, SIG_IGN); }

int cpu_has_popcount() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt") ? 1 : 0;
#else
  return 0;
#endif
}

void* allocate_table_memory(size_t bytes) {
  constexpr size_t HUGE_PAGE = size_t(2) << 20;
  const size_t alignment = bytes >= HUGE_PAGE ? HUGE_PAGE : 64;
  const size_t rounded = (bytes + alignment - 1) / alignment * alignment;
  void* memory = std::aligned_alloc(alignment, rounded);
  if (!memory) return nullptr;
#ifdef MADV_HUGEPAGE
  if (alignment == HUGE_PAGE) madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  std::memset(memory, 0, bytes);
  return memory;
}

void free_table_memory(void* memory) { std::free(memory); }
