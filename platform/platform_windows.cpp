// Windows versions of the clock and of standard input.
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <malloc.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <new>

uint32_t tick_count() { return uint32_t(GetTickCount()); }

void sleep_ms(int ms) { Sleep(DWORD(ms)); }

// The handle is read directly, so the runtime's text mode (CR LF, Ctrl-Z) never applies;
// the line reader drops the carriage return itself.
int read_stdin(char* buffer, int size) {
  DWORD n = 0;
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, DWORD(size), &n, nullptr)) return 0;  // broken pipe: end
  return int(n);
}

namespace {

struct InputState {
  bool initialised;
  HANDLE handle;
  bool pipe;  // not a console: a pipe or a file
};

InputState input_state;

void init_input_state() {
  input_state.initialised = true;
  input_state.handle = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  input_state.pipe = !GetConsoleMode(input_state.handle, &mode);
  if (!input_state.pipe) {
    // Window and mouse events would count as pending input without being keys.
    SetConsoleMode(input_state.handle, mode & ~DWORD(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
    FlushConsoleInputBuffer(input_state.handle);
  }
}

}  // namespace

int stdin_ready() {
  if (!gui_mode) return _kbhit();
  if (!input_state.initialised) init_input_state();
  if (input_state.pipe) {
    // A file never makes a read wait.
    if (GetFileType(input_state.handle) == FILE_TYPE_DISK) return 1;
    DWORD waiting = 0;
    if (PeekNamedPipe(input_state.handle, nullptr, 0, nullptr, &waiting, nullptr)) return waiting > 0 ? 1 : 0;
    // A broken pipe counts as ready, so that the read sees its end. A pipe that cannot be
    // peeked at (a Unix pipe under wine) must not make the search wait in a read.
    return GetLastError() == ERROR_BROKEN_PIPE ? 1 : 0;
  }
  // A lone pending event is usually a key release, not a line.
  DWORD events = 0;
  if (!GetNumberOfConsoleInputEvents(input_state.handle, &events)) return 0;
  return events >= 2 ? 1 : 0;
}

int stdin_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) ? 1 : 0;
}

void ignore_interrupt_signal() { signal(SIGINT, SIG_IGN); }

// Committed pages come zeroed: they are only touched, so that the system backs them now
// rather than in the first searches.
void* allocate_table_memory(size_t bytes) {
  void* memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (memory) touch_pages(memory, bytes);
  return memory;
}

void free_table_memory(void* memory, size_t) {
  if (memory) VirtualFree(memory, 0, MEM_RELEASE);
}

void call_with_stderr_discarded(void (*function)(void* context), void* context) {
  std::fflush(stderr);
  const int saved = _dup(_fileno(stderr));
  const int null = _open("NUL", _O_WRONLY);
  if (saved >= 0 && null >= 0) _dup2(null, _fileno(stderr));
  function(context);
  std::fflush(stderr);
  if (saved >= 0) {
    _dup2(saved, _fileno(stderr));
    _close(saved);
  }
  if (null >= 0) _close(null);
}

// Threads: Win32's own, so that the build needs no threads library of the compiler's.

namespace {

struct ThreadStart {
  void (*fn)(void*);
  void* arg;
};

DWORD WINAPI run_thread(LPVOID start) {
  const ThreadStart s = *static_cast<ThreadStart*>(start);
  delete static_cast<ThreadStart*>(start);
  s.fn(s.arg);
  return 0;
}

}  // namespace

int thread_start(PlatformThread* thread, void (*fn)(void*), void* arg) {
  ThreadStart* start = new (std::nothrow) ThreadStart{fn, arg};
  HANDLE handle = start ? CreateThread(nullptr, 0, run_thread, start, 0, nullptr) : nullptr;
  if (!handle) {
    delete start;
    thread->handle = nullptr;
    return 0;
  }
  thread->handle = handle;
  return 1;
}

void thread_join(PlatformThread* thread) {
  if (!thread->handle) return;
  WaitForSingleObject(static_cast<HANDLE>(thread->handle), INFINITE);
  CloseHandle(static_cast<HANDLE>(thread->handle));
  thread->handle = nullptr;
}

struct WaitPoint {
  SRWLOCK lock;
  CONDITION_VARIABLE condition;
};

WaitPoint* wait_point_create() {
  WaitPoint* point = new (std::nothrow) WaitPoint;
  if (!point) return nullptr;
  InitializeSRWLock(&point->lock);
  InitializeConditionVariable(&point->condition);
  return point;
}

void wait_point_destroy(WaitPoint* point) { delete point; }
void wait_point_lock(WaitPoint* point) { AcquireSRWLockExclusive(&point->lock); }
void wait_point_unlock(WaitPoint* point) { ReleaseSRWLockExclusive(&point->lock); }
void wait_point_wait(WaitPoint* point) { SleepConditionVariableSRW(&point->condition, &point->lock, INFINITE, 0); }
void wait_point_wake_all(WaitPoint* point) { WakeAllConditionVariable(&point->condition); }
