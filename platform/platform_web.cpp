// Browser (WebAssembly) versions of the clock and of standard input.
//
// The engine runs in a worker and never returns to its event loop, so input cannot arrive
// as messages. The host (the page, or the node runner) writes the text into a ring in a
// SharedArrayBuffer, given to the module as Module.mavoInput:
//   Int32 0: bytes written so far, Int32 1: bytes read so far (both wrap), Int32 2: 1 at end
//   of input; the bytes follow at offset 16, a power-of-two count of them.
// A read waits on the write count with Atomics.wait; the poll only compares the counts.
#include "platform/platform.h"

#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Bytes copied into buffer, 0 at end of input; waits while the ring is empty.
EM_JS(int, ring_read, (char* buffer, int size), {
  const ring = Module.mavoInput;
  if (!ring) return 0;
  const head = new Int32Array(ring, 0, 4);
  const data = new Uint8Array(ring, 16);
  const mask = data.length - 1;
  for (;;) {
    const written = Atomics.load(head, 0);
    let read = Atomics.load(head, 1);
    const waiting = (written - read) | 0;
    if (waiting > 0) {
      const n = Math.min(waiting, size);
      for (let i = 0; i < n; i++) HEAPU8[buffer + i] = data[(read + i) & mask];
      Atomics.store(head, 1, (read + n) | 0);
      Atomics.notify(head, 1);
      return n;
    }
    if (Atomics.load(head, 2)) return 0;
    Atomics.wait(head, 0, written);
  }
});

EM_JS(int, ring_ready, (), {
  const ring = Module.mavoInput;
  if (!ring) return 1;  // no input at all reads as its end
  const head = new Int32Array(ring, 0, 4);
  return (Atomics.load(head, 0) !== Atomics.load(head, 1) || Atomics.load(head, 2)) ? 1 : 0;
});

// Waits on the write count with a timeout: a line that arrives ends the sleep early, which
// only makes the caller look at its input sooner.
EM_JS(void, ring_sleep, (int ms), {
  const ring = Module.mavoInput;
  if (ring) {
    const head = new Int32Array(ring, 0, 4);
    Atomics.wait(head, 0, Atomics.load(head, 0), ms);
    return;
  }
  const end = performance.now() + ms;
  while (performance.now() < end) {}
});

}  // namespace

uint32_t tick_count() { return uint32_t(uint64_t(emscripten_get_now())); }

void sleep_ms(int ms) { ring_sleep(ms); }

int read_stdin(char* buffer, int size) { return ring_read(buffer, size); }

int stdin_ready() { return ring_ready(); }

// The ring is filled by a program (the page, the node runner), never typed into.
int stdin_is_terminal() { return 0; }

// A worker receives no signals.
void ignore_interrupt_signal() {}

// WebAssembly memory starts zeroed and grows zeroed, and this allocator never gives memory
// back, so what lies above the heap's end has never been written: only the part of a block
// below it (freed memory used again) is cleared. Writing fresh pages would only make the
// browser back them before "uciok", some tens of milliseconds at the default sizes, which
// the page waits through; here the search backs them as it reaches them.
void* allocate_table_memory(size_t bytes) {
  const char* fresh = static_cast<const char*>(sbrk(0));
  const size_t rounded = (bytes + 63) / 64 * 64;
  char* memory = static_cast<char*>(std::aligned_alloc(64, rounded));
  if (!memory) return nullptr;
  if (memory < fresh) std::memset(memory, 0, std::min(bytes, size_t(fresh - memory)));
  return memory;
}

void free_table_memory(void* memory, size_t) { std::free(memory); }

void call_with_stderr_discarded(void (*function)(void* context), void* context) { function(context); }

// Threads: none. The page's worker never returns to its event loop, so a thread would have
// to come from a pool started before it; the build offers one search thread instead.

int thread_start(PlatformThread* thread, void (*)(void*), void*) {
  thread->handle = nullptr;
  return 0;
}

void thread_join(PlatformThread*) {}

WaitPoint* wait_point_create() { return nullptr; }
void wait_point_destroy(WaitPoint*) {}
void wait_point_lock(WaitPoint*) {}
void wait_point_unlock(WaitPoint*) {}
void wait_point_wait(WaitPoint*) {}
void wait_point_wake_all(WaitPoint*) {}
