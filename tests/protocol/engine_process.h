// Runs the built engine as a child process: the given text on its standard input, which is
// closed afterwards, and its standard output and exit status collected (run_engine); or
// line by line, waiting for its output in between (EngineSession). A deadline turns a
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
#include <regex>
#include <string>
#include <vector>

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_LIMIT_WORKS = false;  // the sanitizer reserves more address space than any limit
#else
constexpr bool ADDRESS_LIMIT_WORKS = true;
#endif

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

// A started engine: its id and the test's ends of its standard input, output and error.
struct EngineChild {
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;
  std::string problem;  // empty, or why it could not be started (then the rest stays -1)
};

// Starts the engine with its standard streams on pipes (memory_limit_mb as for run_engine).
inline EngineChild spawn_engine(int memory_limit_mb = 0) {
  // An engine that exits before reading all its input must not kill the test with SIGPIPE.
  static const bool sigpipe_ignored = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)sigpipe_ignored;

  EngineChild child;
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
    for (int* fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1]}) close_fd(fd);
    child.problem = "pipe failed";
    return child;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // An ignored signal stays ignored across exec: the engine gets SIGPIPE back at its default.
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
  const int spawned = posix_spawn(&child.pid, argv[0], &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close_fd(&in[0]);
  close_fd(&out[1]);
  close_fd(&err[1]);
  if (spawned != 0) {
    close_fd(&in[1]);
    close_fd(&out[0]);
    close_fd(&err[0]);
    child.pid = -1;
    child.problem = "cannot start " MAVO_BINARY;
    return child;
  }
  child.in = in[1];
  child.out = out[0];
  child.err = err[0];
  return child;
}

// Waits for the engine to end, killing it first when it is past its deadline, and records how
// it ended: a late engine only as late_problem.
inline void collect_exit(pid_t pid, bool late, const std::string& late_problem, EngineRun* run) {
  if (late) kill(pid, SIGKILL);  // our own child, by its id
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (late) {
    run->problem = late_problem;
  } else if (WIFEXITED(status)) {
    run->status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run->problem = "killed by signal " + std::to_string(WTERMSIG(status));
  }
}

}  // namespace engine_process_detail

// The deadline is only a guard against a hang: runs normally take milliseconds. A memory
// limit (address space, in MB) runs the engine through the shell's ulimit.
inline EngineRun run_engine(const std::string& input, int deadline_seconds = 60, int memory_limit_mb = 0) {
  using namespace engine_process_detail;
  EngineRun run;
  EngineChild child = spawn_engine(memory_limit_mb);
  if (!child.problem.empty()) {
    run.problem = child.problem;
    return run;
  }

  fcntl(child.in, F_SETFL, O_NONBLOCK);
  size_t written = 0;
  if (input.empty()) close_fd(&child.in);
  const long long deadline = now_ms() + deadline_seconds * 1000LL;
  bool late = false;
  while (child.out >= 0 || child.err >= 0) {
    pollfd fds[3];
    int n = 0;
    const int watched[3] = {child.in, child.out, child.err};
    for (int fd : watched)
      if (fd >= 0) fds[n++] = pollfd{fd, short(fd == child.in ? POLLOUT : POLLIN), 0};
    const long long left = deadline - now_ms();
    if (left <= 0) {
      late = true;
      break;
    }
    if (poll(fds, nfds_t(n), int(left)) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == child.in) {
        const ssize_t k = write(child.in, input.data() + written, input.size() - written);
        if (k > 0) written += size_t(k);
        // Done, or the engine no longer reads (EPIPE): either way its input ends here.
        if (written == input.size() || (k < 0 && errno != EAGAIN && errno != EINTR)) close_fd(&child.in);
        continue;
      }
      char buffer[65536];
      const ssize_t k = read(fds[i].fd, buffer, sizeof buffer);
      if (k > 0) {
        (fds[i].fd == child.out ? run.out : run.err).append(buffer, size_t(k));
      } else if (k == 0 || (errno != EAGAIN && errno != EINTR)) {
        close_fd(fds[i].fd == child.out ? &child.out : &child.err);
      }
    }
  }
  close_fd(&child.in);
  close_fd(&child.out);
  close_fd(&child.err);
  collect_exit(child.pid, late, "no exit within " + std::to_string(deadline_seconds) + " s", &run);
  return run;
}

// An engine driven line by line, for searches: input is written when the test says and the
// output is read up to a line the test waits for, so that a line can arrive while a search
// runs (after "go infinite", say) instead of after the end of input, which ends the engine.
class EngineSession {
 public:
  explicit EngineSession(int deadline_seconds = 60) {
    using namespace engine_process_detail;
    deadline_ = now_ms() + deadline_seconds * 1000LL;
    const EngineChild child = spawn_engine();
    pid_ = child.pid;
    in_ = child.in;
    out_ = child.out;
    err_ = child.err;
    problem_ = child.problem;
  }
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;
  ~EngineSession() {
    if (pid_ > 0) finish();
  }

  // Written in one write, so that several lines form one burst.
  void send(const std::string& text) {
    size_t written = 0;
    while (in_ >= 0 && written < text.size()) {
      const ssize_t k = write(in_, text.data() + written, text.size() - written);
      if (k > 0) {
        written += size_t(k);
      } else if (errno != EINTR) {
        engine_process_detail::close_fd(&in_);  // the engine no longer reads
      }
    }
  }
  void send_line(const std::string& line) { send(line + '\n'); }

  // The output lines up to and including the first one that matches the regular expression
  // as a whole. When the output ends or the deadline passes first, the lines read so far and
  // *found (if given) false.
  std::vector<std::string> read_until(const std::string& pattern, bool* found = nullptr) {
    const std::regex re(pattern);
    std::vector<std::string> lines;
    if (found) *found = false;
    for (;;) {
      const size_t newline = pending_.find('\n');
      if (newline != std::string::npos) {
        lines.push_back(pending_.substr(0, newline));
        pending_.erase(0, newline + 1);
        if (std::regex_match(lines.back(), re)) {
          if (found) *found = true;
          return lines;
        }
        continue;
      }
      if (!read_some()) return lines;
    }
  }

  // Closes standard input, then collects the rest of the output and the exit status.
  EngineRun finish() {
    using namespace engine_process_detail;
    EngineRun run;
    close_fd(&in_);
    while (read_some()) {
    }
    run.out = pending_;
    run.err = err_text_;
    pending_.clear();
    run.problem = problem_;
    if (pid_ > 0) {
      collect_exit(pid_, late_, "deadline passed", &run);
      pid_ = -1;
    }
    close_all();
    return run;
  }

  const std::string& problem() const { return problem_; }
  pid_t pid() const { return pid_; }

 private:
  // Reads what the engine printed; false at the end of its output or past the deadline.
  bool read_some() {
    using namespace engine_process_detail;
    while (out_ >= 0) {
      const long long left = deadline_ - now_ms();
      if (left <= 0) {
        late_ = true;
        problem_ = "deadline passed";
        return false;
      }
      pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
      const nfds_t n = err_ >= 0 ? 2 : 1;
      if (poll(fds, n, int(left)) < 0 && errno != EINTR) return false;
      char buffer[65536];
      if (n == 2 && fds[1].revents) {
        const ssize_t k = read(err_, buffer, sizeof buffer);
        if (k > 0) {
          err_text_.append(buffer, size_t(k));
        } else if (k == 0 || (errno != EAGAIN && errno != EINTR)) {
          close_fd(&err_);
        }
      }
      if (fds[0].revents) {
        const ssize_t k = read(out_, buffer, sizeof buffer);
        if (k > 0) {
          pending_.append(buffer, size_t(k));
          return true;
        }
        if (k == 0 || (errno != EAGAIN && errno != EINTR)) close_fd(&out_);
      }
    }
    return false;
  }
  void close_all() {
    engine_process_detail::close_fd(&in_);
    engine_process_detail::close_fd(&out_);
    engine_process_detail::close_fd(&err_);
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  long long deadline_ = 0;
  bool late_ = false;
  std::string pending_, err_text_, problem_;
};
