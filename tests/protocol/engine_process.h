// Runs the built engine as a child process: the given text on its standard input, which is
// closed afterwards, and its standard output and exit status collected. A deadline turns a
// hung engine into a failed test instead of a hung test run.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

struct EngineRun {
  std::string out;
  std::string err;
  int status = -1;      // the exit status; -1 when the engine did not exit by itself
  std::string problem;  // empty, or why the run went wrong (spawn failure, signal, deadline)
};

inline std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

namespace engine_process_detail {

inline long long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

inline void close_fd(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

}  // namespace engine_process_detail

// The deadline is only a guard against a hang: runs normally take milliseconds. A memory
// limit (address space, in MB) runs the engine through the shell's ulimit.
inline EngineRun run_engine(const std::string& input, int deadline_seconds = 60, int memory_limit_mb = 0) {
  using namespace engine_process_detail;
  // An engine that exits before reading all its input must not kill the test with SIGPIPE.
  static const bool sigpipe_ignored = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)sigpipe_ignored;

  EngineRun run;
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
    run.problem = "pipe failed";
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  const std::string limit = "ulimit -v " + std::to_string(memory_limit_mb * 1024LL) + " && exec \"$0\"";
  char* direct[] = {const_cast<char*>(MAVO_BINARY), nullptr};
  char* limited[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>(limit.c_str()),
                     const_cast<char*>(MAVO_BINARY), nullptr};
  char** argv = memory_limit_mb ? limited : direct;
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close_fd(&in[0]);
  close_fd(&out[1]);
  close_fd(&err[1]);
  if (spawned != 0) {
    close_fd(&in[1]);
    close_fd(&out[0]);
    close_fd(&err[0]);
    run.problem = "cannot start " MAVO_BINARY;
    return run;
  }

  fcntl(in[1], F_SETFL, O_NONBLOCK);
  size_t written = 0;
  if (input.empty()) close_fd(&in[1]);
  const long long deadline = now_ms() + deadline_seconds * 1000LL;
  bool late = false;
  while (out[0] >= 0 || err[0] >= 0) {
    pollfd fds[3];
    int n = 0;
    const int watched[3] = {in[1], out[0], err[0]};
    for (int fd : watched)
      if (fd >= 0) fds[n++] = pollfd{fd, short(fd == in[1] ? POLLOUT : POLLIN), 0};
    const long long left = deadline - now_ms();
    if (left <= 0) {
      late = true;
      break;
    }
    if (poll(fds, nfds_t(n), int(left)) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == in[1]) {
        const ssize_t k = write(in[1], input.data() + written, input.size() - written);
        if (k > 0) written += size_t(k);
        // Done, or the engine no longer reads (EPIPE): either way its input ends here.
        if (written == input.size() || (k < 0 && errno != EAGAIN && errno != EINTR)) close_fd(&in[1]);
        continue;
      }
      char buffer[65536];
      const ssize_t k = read(fds[i].fd, buffer, sizeof buffer);
      if (k > 0) {
        (fds[i].fd == out[0] ? run.out : run.err).append(buffer, size_t(k));
      } else if (k == 0 || (errno != EAGAIN && errno != EINTR)) {
        close_fd(fds[i].fd == out[0] ? &out[0] : &err[0]);
      }
    }
  }
  close_fd(&in[1]);
  close_fd(&out[0]);
  close_fd(&err[0]);
  if (late) kill(pid, SIGKILL);  // our own child, by its id

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (late) {
    run.problem = "no exit within " + std::to_string(deadline_seconds) + " s";
  } else if (WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.problem = "killed by signal " + std::to_string(WTERMSIG(status));
  }
  return run;
}
