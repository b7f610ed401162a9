// The engine with a terminal for its standard input, as when a person starts it by hand.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace {

// Starts the engine on a new terminal, types the line, and returns what it wrote to
// standard error (empty on any failure to set up, which the test then reports).
std::string stderr_after_typing(const std::string& line, int* status) {
  *status = -1;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) || unlockpt(master)) return "";
  const char* terminal = ptsname(master);
  int err[2], out[2];
  if (!terminal || pipe(err) || pipe(out)) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, terminal, O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, master);
  pid_t pid = -1;
  char* argv[] = {const_cast<char*>(MAVO_BINARY), nullptr};
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(err[1]);
  close(out[1]);
  std::string text;
  if (spawned == 0) {
    const std::string typed = line + "\n";
    if (write(master, typed.data(), typed.size()) != ssize_t(typed.size())) text = "<write failed>";
    char buffer[4096];
    pollfd fd{err[0], POLLIN, 0};
    while (poll(&fd, 1, 20000) > 0) {
      const ssize_t n = read(err[0], buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, size_t(n));
    }
    int raw = 0;
    if (waitpid(pid, &raw, 0) == pid && WIFEXITED(raw)) *status = WEXITSTATUS(raw);
  }
  close(err[0]);
  close(out[0]);
  close(master);
  return text;
}

// A first line that names no protocol, typed by a person: one line says what would work.
TEST(ProtocolStartup, AtATerminalAnUnknownFirstLineNamesTheFourProtocolLines) {
  const int probe = posix_openpt(O_RDWR | O_NOCTTY);
  if (probe < 0) GTEST_SKIP() << "no terminals on this system";
  close(probe);
  int status = -1;
  const std::string said = stderr_after_typing("hello", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(said,
            "Mavo: the first line must be uci, xboard, cuci (UCI typed by hand) or cxboard (xboard typed by hand)\n");
}

}  // namespace
