// pipe_relay.exe COMMAND...: runs COMMAND with a Windows pipe as its standard input and
// copies this program's standard input into it; standard output and error are shared.
//
// Under wine a Unix pipe reaches a Windows program as a handle that PeekNamedPipe cannot
// inspect, while an interface on Windows hands the engine a pipe made by CreatePipe. The
// relay gives mavo.exe that kind of pipe, so tests under wine take the engine's pipe path.
// Build: x86_64-w64-mingw32-g++ -O2 -static tools/pipe_relay.cpp -o pipe_relay.exe
#include <windows.h>

#include <string>

namespace {

HANDLE child_input;

DWORD WINAPI copy_input(void*) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    DWORD written = 0;
    if (!WriteFile(child_input, buffer, n, &written, nullptr)) break;
  }
  CloseHandle(child_input);  // the child sees the end of its input
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string command;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command += ' ';
    command += '"';
    command += argv[i];
    command += '"';
  }

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  if (!CreatePipe(&read_end, &child_input, &inherit, 0)) return 3;
  SetHandleInformation(child_input, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = read_end;
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return 4;
  CloseHandle(read_end);
  CloseHandle(process.hThread);

  CreateThread(nullptr, 0, copy_input, nullptr, 0, nullptr);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  return int(status);
}
