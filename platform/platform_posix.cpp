// POSIX versions of the clock and of standard input.
#include "platform/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <poll.h>
#include <time.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <cstring>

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

namespace {

constexpr size_t HUGE_PAGE = size_t(2) << 20;

// What a table of that many bytes is mapped as: whole huge pages from one on.
size_t mapped_size(size_t bytes) { return bytes < HUGE_PAGE ? bytes : (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE; }

}  // namespace

// Fresh anonymous pages are zero already: they are only touched, so that the system backs
// them now (a first search that met them fresh took up to ten times its usual time).
void* allocate_table_memory(size_t bytes) {
  if (bytes < HUGE_PAGE) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    touch_pages(memory, bytes);
    return memory;
  }
  // Huge pages need a 2 MB boundary: map more, then give back the ends.
  const size_t rounded = mapped_size(bytes);
  void* mapped = mmap(nullptr, rounded + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  char* start = static_cast<char*>(mapped);
  const size_t head = (HUGE_PAGE - reinterpret_cast<uintptr_t>(start) % HUGE_PAGE) % HUGE_PAGE;
  char* aligned = start + head;
  if (head) munmap(start, head);
  munmap(aligned + rounded, HUGE_PAGE - head);
#ifdef MADV_HUGEPAGE
  madvise(aligned, rounded, MADV_HUGEPAGE);
#endif
  touch_pages(aligned, rounded);
  return aligned;
}

void free_table_memory(void* memory, size_t bytes) {
  if (memory) munmap(memory, mapped_size(bytes));
}

void call_with_stderr_discarded(void (*function)(void* context), void* context) {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  function(context);
  std::fflush(stderr);
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  if (null >= 0) close(null);
}
// Threads: POSIX threads.

namespace {

struct ThreadStart {
  void (*fn)(void*);
  void* arg;
};

void* run_thread(void* start) {
  const ThreadStart s = *static_cast<ThreadStart*>(start);
  delete static_cast<ThreadStart*>(start);
  s.fn(s.arg);
  return nullptr;
}

}  // namespace

int thread_start(PlatformThread* thread, void (*fn)(void*), void* arg) {
  ThreadStart* start = new (std::nothrow) ThreadStart{fn, arg};
  pthread_t* handle = new (std::nothrow) pthread_t;
  if (!start || !handle || pthread_create(handle, nullptr, run_thread, start) != 0) {
    delete start;
    delete handle;
    thread->handle = nullptr;
    return 0;
  }
  thread->handle = handle;
  return 1;
}

void thread_join(PlatformThread* thread) {
  pthread_t* handle = static_cast<pthread_t*>(thread->handle);
  if (!handle) return;
  pthread_join(*handle, nullptr);
  delete handle;
  thread->handle = nullptr;
}

struct WaitPoint {
  pthread_mutex_t mutex;
  pthread_cond_t condition;
};

WaitPoint* wait_point_create() {
  WaitPoint* point = new (std::nothrow) WaitPoint;
  if (!point) return nullptr;
  pthread_mutex_init(&point->mutex, nullptr);
  pthread_cond_init(&point->condition, nullptr);
  return point;
}

void wait_point_destroy(WaitPoint* point) {
  if (!point) return;
  pthread_cond_destroy(&point->condition);
  pthread_mutex_destroy(&point->mutex);
  delete point;
}

void wait_point_lock(WaitPoint* point) { pthread_mutex_lock(&point->mutex); }
void wait_point_unlock(WaitPoint* point) { pthread_mutex_unlock(&point->mutex); }
void wait_point_wait(WaitPoint* point) { pthread_cond_wait(&point->condition, &point->mutex); }
void wait_point_wake_all(WaitPoint* point) { pthread_cond_broadcast(&point->condition); }
