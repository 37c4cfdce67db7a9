"""Runs a full-screen program in a pseudo-terminal of 80 x 25 and watches it from outside:
every byte it writes is kept with the time it arrived, keys are typed into it, and the
program counts as idle when it sits in a blocking wait for input (read from /proc, so
no fixed sleeps decide when a screen is complete)."""

import fcntl
import os
import pty
import re
import select
import signal
import struct
import termios
import time

# System calls that mean "waiting for a key" (x86-64 numbers): read, poll, select,
# epoll_wait, pselect6, ppoll, epoll_pwait, epoll_pwait2.
WAIT_SYSCALLS = {0, 7, 23, 232, 270, 271, 281, 441}

ESCAPES = re.compile(rb"\x1b(\[[0-?]*[ -/]*[@-~]|\][^\x07\x1b]*(\x07|\x1b\\)|[()*+].|.)")


class SessionError(RuntimeError):
    pass


def now():
    """Seconds on CLOCK_MONOTONIC, the clock bench_spawn stamps its fork with."""
    return time.clock_gettime(time.CLOCK_MONOTONIC)


def visible_text(data):
    """The bytes of `data` with terminal control sequences removed."""
    return ESCAPES.sub(b"", data)


def descendants(pid):
    """`pid` and every process below it, parents first."""
    found = [pid]
    for p in found:
        try:
            with open(f"/proc/{p}/task/{p}/children") as f:
                found.extend(int(c) for c in f.read().split())
        except OSError:
            pass
    return found


def waiting_for_input(pid):
    """True when the deepest process under `pid` is blocked waiting for input."""
    leaf = descendants(pid)[-1]
    try:
        with open(f"/proc/{leaf}/syscall") as f:
            fields = f.read().split()
    except OSError:
        return False
    if not fields or not fields[0].isdigit():
        return False  # "running"
    nr = int(fields[0])
    if nr == 0:
        return int(fields[1], 16) == 0  # a read of standard input, not of a file
    return nr in WAIT_SYSCALLS


class PtySession:
    """One run of `argv` in `cwd` on a fresh pseudo-terminal. `started` is the time just
    before this driver's fork (a launcher in front of the program knows a later one);
    all times are now() seconds."""

    def __init__(self, argv, cwd, env, rows=25, cols=80):
        self.out = bytearray()
        self.last_byte = None
        self.closed = False
        self.status = None
        self.started = now()
        pid, fd = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
                os.chdir(cwd)
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd

    @property
    def main_pid(self):
        """The deepest process: the program itself when a tracer wraps it."""
        return descendants(self.pid)[-1]

    def _read(self, timeout):
        """Reads what is there within `timeout` seconds; False when nothing came."""
        if self.closed:
            return False
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            chunk = os.read(self.fd, 65536)
        except OSError:  # EIO: the program closed its side
            chunk = b""
        if not chunk:
            self.closed = True
            return False
        self.last_byte = now()
        self.out += chunk
        return True

    def send(self, data):
        """Types `data`; returns the time it was sent."""
        sent = now()
        os.write(self.fd, data)
        return sent

    def wait_idle(self, since=0, expect=None, timeout=20.0):
        """Waits until the program has written something after byte `since` (and, when
        `expect` is given, that text) and then blocks for input with all its output
        read. Returns the time the last byte arrived."""
        deadline = now() + timeout
        while now() < deadline:
            if self._read(0.002):
                continue
            if self.closed:
                raise SessionError(f"program ended while waiting for {expect!r}")
            if len(self.out) <= since:
                continue  # the key has not been answered yet
            if expect is not None and expect not in visible_text(bytes(self.out[since:])):
                continue
            if waiting_for_input(self.pid) and not self._read(0):
                return self.last_byte
        tail = visible_text(bytes(self.out[-400:]))
        raise SessionError(f"no idle screen with {expect!r} within {timeout}s: {tail!r}")

    def finish(self, timeout=20.0):
        """Reads to the end and reaps the program; returns its exit status."""
        deadline = now() + timeout
        while self.status is None and now() < deadline:
            self._read(0.01)
            pid, status, _ = os.wait4(self.pid, os.WNOHANG)
            if pid == self.pid:
                while self._read(0):
                    pass
                self.status = status
        if self.status is None:
            raise SessionError("program did not end")
        return self.status

    def kill(self):
        """Ends the program if it still runs: SIGTERM first, which it answers by
        cleaning up (a killed program would leave its scratch table behind), SIGKILL
        only if that fails. Safe to call at any time, and more than once."""
        if self.status is None:
            try:
                os.kill(self.main_pid, signal.SIGTERM)
                self.finish(5.0)
            except (OSError, SessionError):
                try:
                    os.killpg(self.pid, signal.SIGKILL)
                    _, self.status, _ = os.wait4(self.pid, 0)
                except OSError:
                    pass
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None
            self.closed = True


def cpu_sample(pid):
    """(CPU nanoseconds, CPU clock ticks, context switches) used by `pid` so far."""
    with open(f"/proc/{pid}/schedstat") as f:
        ns = int(f.read().split()[0])
    with open(f"/proc/{pid}/stat") as f:
        stat = f.read()
    fields = stat[stat.rindex(")") + 2:].split()
    ticks = int(fields[11]) + int(fields[12])  # utime + stime
    switches = 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if "ctxt_switches:" in line:  # voluntary and involuntary
                switches += int(line.split()[1])
    return ns, ticks, switches
