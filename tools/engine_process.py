"""An engine process behind pipes, for the tools that drive one: lines are read by a thread
and stamped with the time they arrived, so that a tool never blocks on a silent engine and a
measured time does not depend on when the tool gets round to reading. Every wait has a
timeout; an engine that ends or does not answer raises EngineError with a message that says
which engine and what was awaited.

    from engine_process import EngineProcess, EngineError
    with EngineProcess(["build/mavo"], "mavo") as e:
        e.send("uci")
        e.expect("uciok", 10)

The tools name the engine one way: its command is their trailing arguments, after their own
options and a "--" where they take files too (engine_argument, engine_command).
"""
import argparse
import os
import queue
import subprocess
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the repository
DEFAULT_ENGINE = os.path.join(ROOT, "build", "mavo")


def engine_argument(parser):
    """Adds the trailing engine command to a tool's parser (read it with engine_command)."""
    parser.add_argument("engine", nargs=argparse.REMAINDER, metavar="[--] ENGINE_COMMAND ...",
                        help="the engine and its arguments (default: build/mavo of this repository)")


def engine_command(words):
    """The engine command of a tool's trailing arguments: a leading "--" dropped, the
    repository's build/mavo when there are none."""
    if words[:1] == ["--"]:
        words = words[1:]
    return words or [DEFAULT_ENGINE]


class EngineError(Exception):
    """The engine ended (ended is True) or did not answer in time."""

    def __init__(self, message, ended=False):
        super().__init__(message)
        self.ended = ended


def first_word(word):
    """A test for expect: the line's first word is word."""
    return lambda line: line.split()[:1] == [word]


class EngineProcess:
    def __init__(self, command, name=None, stderr=subprocess.DEVNULL, quit_command="quit"):
        """quit_command is what close sends first; None: close ends the engine at once."""
        self.name = name or command[0]
        self.quit_command = quit_command
        try:
            self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=stderr, bufsize=0)
        except OSError as e:
            raise EngineError(f"{self.name} cannot start: {e}", ended=True) from None
        self.lines = queue.Queue()  # (monotonic time, line), and (time, None) at the end
        threading.Thread(target=self._read, daemon=True).start()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _read(self):
        try:
            for raw in self.proc.stdout:
                self.lines.put((time.monotonic(), raw.decode("utf-8", "replace").rstrip("\r\n")))
        except (OSError, ValueError):
            pass  # the tool closed the engine's output itself
        self.lines.put((time.monotonic(), None))

    def write(self, data):
        """Writes bytes in one write: several lines arrive together."""
        try:
            self.proc.stdin.write(data)
            self.proc.stdin.flush()
        except (OSError, ValueError):
            raise EngineError(f"{self.name} ended (write failed, {self.exit_status()})", ended=True) from None

    def send(self, text):
        self.write((text + "\n").encode())

    def get(self, deadline):
        """(time, line) of the next line, or None at deadline (a monotonic time)."""
        try:
            stamp, line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
        except queue.Empty:
            return None
        if line is None:
            self.lines.put((stamp, None))  # later reads see the end too
            raise EngineError(f"{self.name} ended ({self.exit_status()})", ended=True)
        return stamp, line

    def expect(self, test, timeout, seen=None, what=None, before=None):
        """The first line that passes test (a callable, or a first word), as (time, line);
        the lines before it go to seen. Raises EngineError after timeout seconds, when the
        engine ends, and at a line that passes before (a callable) first."""
        if isinstance(test, str):
            what, test = what or test, first_word(test)
        what = what or "awaited line"
        deadline = time.monotonic() + timeout
        while True:
            try:
                got = self.get(deadline)
            except EngineError as e:
                raise EngineError(f"{e} before {what}", ended=True) from None
            if got is None:
                raise EngineError(f"{self.name}: {what} not seen within {round(timeout, 2):g} s")
            if before and before(got[1]):
                raise EngineError(f"{self.name}: '{got[1]}' came before {what}")
            if test(got[1]):
                return got
            if seen is not None:
                seen.append(got[1])

    read_until = expect  # the name of tools written before expect

    def drain(self):
        """The lines that have arrived and not been read (the end stays for later reads)."""
        lines = []
        while True:
            try:
                item = self.lines.get_nowait()
            except queue.Empty:
                return lines
            if item[1] is None:
                self.lines.put(item)
                return lines
            lines.append(item[1])

    def wait_exit(self, timeout):
        """The exit status, or None if the engine still runs after timeout seconds."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def exit_status(self):
        status = self.wait_exit(1)
        return "output closed, still running" if status is None else f"exit status {status}"

    def close(self, timeout=1.0):
        """Asks the engine to quit, then kills it if it is still there after timeout seconds."""
        if self.proc.poll() is None and self.quit_command:
            try:
                self.write((self.quit_command + "\n").encode())
            except (EngineError, OSError, ValueError):  # ended meanwhile
                pass
            self.wait_exit(timeout)
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for stream in (self.proc.stdin, self.proc.stdout):
            try:
                stream.close()
            except OSError:
                pass
