// The operating-system layer: a millisecond clock, standard input, table memory and threads.
#pragma once

#include <cstddef>
#include <cstdint>

// True under a graphical interface, false when a person types at a console. Written once at
// start.
extern bool gui_mode;

// Milliseconds from an arbitrary start; wraps like a 32-bit tick counter.
uint32_t tick_count();

// Sleeps about this many milliseconds.
void sleep_ms(int ms);

// Reads what standard input has, at most size bytes, waiting until something arrives.
// Returns the byte count, 0 at end of input (or on a read error).
int read_stdin(char* buffer, int size);
// Nonzero when a read of standard input would not wait: bytes are there, or its end.
int stdin_ready();

// Nonzero when standard input is a terminal (a person typing), not a pipe or a file.
int stdin_is_terminal();

// The interrupt signal (Ctrl-C) is ignored from now on: an interface may send it.
void ignore_interrupt_signal();

// Nonzero when the processor has a population-count instruction that code compiled with
// POPCOUNT_CODE may use; the generic build does not assume one.
int cpu_has_popcount();
// Marks a function compiled for such processors (empty where there is no such variant).
#if defined(__x86_64__) || defined(__i386__)
#define POPCOUNT_CODE __attribute__((target("popcnt")))
#else
#define POPCOUNT_CODE
#endif

// Zeroed memory for a hash table, aligned to 64 bytes, or null. Large tables get huge
// pages where the system offers them: a probe then costs one cache miss, not a TLB miss too.
// Every page is in place when it returns: the system's zeroing of fresh pages is paid here,
// while an interface waits for "uciok" or "readyok", not inside the first searches.
void* allocate_table_memory(size_t bytes);

// Writes one byte of every page of fresh memory, which makes the system back (and zero) it.
inline void touch_pages(void* memory, size_t bytes) {
  constexpr size_t PAGE = 4096;
  volatile char* bytes_of = static_cast<volatile char*>(memory);
  for (size_t offset = 0; offset < bytes; offset += PAGE) bytes_of[offset] = 0;
}
// Releases what allocate_table_memory gave for that many bytes; harmless on null.
void free_table_memory(void* memory, size_t bytes);

// The character between the folders of a list of them, as the system's PATH has it (and
// Fathom's table path).
#ifdef _WIN32
constexpr char PATH_LIST_SEPARATOR = ';';
#else
constexpr char PATH_LIST_SEPARATOR = ':';
#endif

// Runs function(context) with standard error sent nowhere, for a library that prints there
// what the engine's interface must not see.
void call_with_stderr_discarded(void (*function)(void* context), void* context);

// The most threads a search may use in this build; the browser build has no threads.
#ifndef MAVO_MAX_THREADS
#define MAVO_MAX_THREADS 256
#endif
constexpr int MAX_THREADS = MAVO_MAX_THREADS;

// A thread of the system running fn(arg).
struct PlatformThread {
  void* handle;
};
// Starts the thread; 0 when the system gives none.
int thread_start(PlatformThread* thread, void (*fn)(void* arg), void* arg);
// Waits for the thread's end and forgets it.
void thread_join(PlatformThread* thread);

// A lock with one condition to wait on: how search threads wait between searches.
struct WaitPoint;
// Null when the system gives none.
WaitPoint* wait_point_create();
void wait_point_destroy(WaitPoint* point);
void wait_point_lock(WaitPoint* point);
void wait_point_unlock(WaitPoint* point);
// Called locked: unlocks, sleeps until woken (or spuriously), locks again.
void wait_point_wait(WaitPoint* point);
// Wakes every thread waiting on the point.
void wait_point_wake_all(WaitPoint* point);
