// The engine under xboard, driven line by line: a test sends lines when it chooses and reads
// the output up to a line it waits for, so that a command can reach a running search (the end
// of input would end the engine instead). A deadline turns a hang into a failed test.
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

class XboardSession {
 public:
  // Starts the engine and passes the handshake ("xboard", "protover 2", the feature block).
  explicit XboardSession(int deadline_seconds = 60) {
    static const bool sigpipe_ignored = [] {
      signal(SIGPIPE, SIG_IGN);
      return true;
    }();
    (void)sigpipe_ignored;
    deadline_ = now_ms() + deadline_seconds * 1000LL;
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC)) {
      problem_ = "pipe failed";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    char* argv[] = {const_cast<char*>(MAVO_BINARY), nullptr};
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) != 0) {
      pid_ = -1;
      problem_ = "cannot start " MAVO_BINARY;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
    send("xboard");
    send("protover 2");
    wait_for("feature done=1");
  }
  XboardSession(const XboardSession&) = delete;
  XboardSession& operator=(const XboardSession&) = delete;
  ~XboardSession() { finish(); }

  void send(const std::string& line) {
    const std::string text = line + '\n';
    size_t written = 0;
    while (in_ >= 0 && written < text.size()) {
      const ssize_t k = write(in_, text.data() + written, text.size() - written);
      if (k > 0) {
        written += size_t(k);
      } else if (errno != EINTR) {
        close_fd(&in_);
      }
    }
  }

  // The lines up to and including the first that matches the pattern as a whole; a failure
  // (with the lines seen) when the output ends or the deadline passes first.
  std::vector<std::string> wait_for(const std::string& pattern) {
    const std::regex re(pattern);
    std::vector<std::string> lines;
    for (;;) {
      std::string line;
      if (!next_line(&line)) {
        std::string seen;
        for (const std::string& l : lines) seen += "  " + l + "\n";
        ADD_FAILURE() << "no line matching \"" << pattern << "\" (" << (problem_.empty() ? "output ended" : problem_)
                      << "); lines seen:\n"
                      << seen;
        return lines;
      }
      lines.push_back(line);
      if (std::regex_match(line, re)) return lines;
    }
  }

  // Sends a ping and returns the lines before its pong: all the output up to now.
  std::vector<std::string> sync() {
    const std::string id = std::to_string(++pings_);
    send("ping " + id);
    std::vector<std::string> lines = wait_for("pong " + id);
    if (!lines.empty()) lines.pop_back();
    return lines;
  }

  // "quit", then the exit status (-1 when the engine had to be killed).
  int finish() {
    if (pid_ <= 0) return status_;
    send("quit");
    close_fd(&in_);
    std::string rest;
    while (next_line(&rest)) {
    }
    if (!problem_.empty()) kill(pid_, SIGKILL);  // our own child, by its id
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    close_fd(&out_);
    status_ = problem_.empty() && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }

 private:
  static long long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
  }
  static void close_fd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }

  bool next_line(std::string* line) {
    for (;;) {
      const size_t newline = pending_.find('\n');
      if (newline != std::string::npos) {
        *line = pending_.substr(0, newline);
        pending_.erase(0, newline + 1);
        return true;
      }
      if (out_ < 0 || !problem_.empty()) return false;
      const long long left = deadline_ - now_ms();
      if (left <= 0) {
        problem_ = "deadline passed";
        return false;
      }
      pollfd fd{out_, POLLIN, 0};
      if (poll(&fd, 1, int(left)) < 0 && errno != EINTR) return false;
      if (!fd.revents) continue;
      char buffer[65536];
      const ssize_t k = read(out_, buffer, sizeof buffer);
      if (k > 0) {
        pending_.append(buffer, size_t(k));
      } else if (k == 0 || (errno != EAGAIN && errno != EINTR)) {
        close_fd(&out_);
      }
    }
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  int pings_ = 0;
  int status_ = -1;
  long long deadline_ = 0;
  std::string pending_, problem_;
};
