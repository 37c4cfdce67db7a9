"""The whole-program measurements of tabscope: each drives the real binary through a
pseudo-terminal the way a user would and returns plain numbers."""

import os
import re
import subprocess
import time

from pty_session import PtySession, SessionError, cpu_sample

PICKER_TITLE = b"Database Directory"
NO_MATCH = b"No matching files"
SUMMARY = b"Records"
REPLY_PROMPT = b"VIEW Another"
PAGE_PROMPT = b"Press any key"
ENTER = b"\r"
ESCAPE = b"\x1b"
ANSWER_NO = b"n"


def program_env(term):
    return {
        "PATH": "/usr/bin:/bin",
        "HOME": os.environ.get("HOME", "/root"),
        "TERM": term,
        "LANG": "C.UTF-8",
        "LC_ALL": "C.UTF-8",
    }


def terminal_key(term, capability, fallback):
    """The bytes the terminal sends for a key, from its terminfo entry."""
    try:
        out = subprocess.run(["tput", "-T", term, capability], capture_output=True, check=True)
        return out.stdout or fallback
    except (OSError, subprocess.CalledProcessError):
        return fallback


def read_usage(report):
    """What bench_spawn wrote: the child's exit status and rusage, and when it forked
    (seconds on the clock of pty_session.now)."""
    with open(report) as f:
        status, wall, user, system, maxrss, faults, fork_ns = (int(x) for x in f.read().split())
    return {"status": status, "wall_s": wall / 1e6, "cpu_s": (user + system) / 1e6,
            "user_s": user / 1e6, "system_s": system / 1e6, "maxrss_kb": maxrss,
            "faults": faults, "forked": fork_ns / 1e9}


class Tabscope:
    """How to start the binary, always as the child of bench_spawn, which reports its
    resource use; `wrapper` (strace, valgrind) goes in front of it."""

    def __init__(self, binary, spawn, work, term="xterm-256color"):
        self.binary = os.path.abspath(binary)
        self.spawn = os.path.abspath(spawn)
        self.report = os.path.join(work, "usage")
        self.term = term
        self.env = program_env(term)
        self.down = terminal_key(term, "kcud1", b"\x18")

    def start(self, cwd, wrapper=()):
        return PtySession([self.spawn, self.report, *wrapper, self.binary], cwd, self.env)

    def usage(self):
        return read_usage(self.report)


def structure_session(tabscope, cwd, wrapper=(), timeout=20.0):
    """Start, picker drawn, Enter, summary and prompt drawn, N. Returns the times of
    both screens (seconds), the session's resource use and the bytes written."""
    s = tabscope.start(cwd, wrapper)
    try:
        picker_drawn = s.wait_idle(expect=PICKER_TITLE, timeout=timeout)
        mark = len(s.out)
        sent = s.send(ENTER)
        summary = s.wait_idle(since=mark, expect=REPLY_PROMPT, timeout=timeout) - sent
        if SUMMARY not in s.out[mark:]:
            raise SessionError("no summary line after Enter")
        s.send(ANSWER_NO)
        s.finish(timeout)
    finally:
        s.kill()
    usage = tabscope.usage()
    if usage["status"] != 0:
        raise SessionError(f"tabscope ended with status {usage['status']:#x}")
    picker = picker_drawn - usage["forked"]  # from the launcher's fork
    return usage | {
        "picker_s": picker,
        "summary_s": summary,
        "screen_s": picker + summary,
        "bytes_out": len(s.out),
    }


def header_length(path):
    with open(path, "rb") as f:
        prefix = f.read(12)
    return prefix[8] | (prefix[9] << 8)


STRACE_LINE = re.compile(rb'^\d+\s+(\w+)\((\d+)<([^>]*)>.*\)\s+=\s+(-?\d+)', re.M)


def bytes_read_by(log_path, table):
    """Bytes and calls of read-like system calls on `table` in an strace -y log, and
    whether the file was mapped into memory."""
    with open(log_path, "rb") as f:
        log = f.read()
    real = os.path.realpath(table).encode()
    total = calls = 0
    mapped = False
    for call, _fd, path, result in STRACE_LINE.findall(log):
        if path != real:
            continue
        if call == b"mmap":
            mapped = True
        elif int(result) > 0:
            total += int(result)
            calls += 1
    # mmap names its descriptor in the fifth argument, which the pattern above skips.
    mapped = mapped or re.search(rb"mmap\([^)]*<" + re.escape(real) + rb">", log) is not None
    return {"bytes": total, "calls": calls, "mapped": mapped}


STRACE_CALLS = "trace=read,pread64,readv,preadv,preadv2,mmap,open,openat"
# An open of the scratch table by name, whatever folder it is named in.
SCRATCH_OPEN = re.compile(rb'^\d+\s+open(?:at)?\([^"]*"(?:[^"]*/)?TEMP\d*\.DBF"', re.M)


def scratch_io(log_path, folder):
    """How often the scratch table of a pass is opened by name, and the read calls and
    bytes it is read back with (its descriptor names it, erased or not)."""
    with open(log_path, "rb") as f:
        log = f.read()
    scratch = re.compile(re.escape(os.path.realpath(folder).encode()) + rb"/TEMP\d*\.DBF")
    calls = total = 0
    for call, _fd, path, result in STRACE_LINE.findall(log):
        if scratch.match(path) and call != b"mmap" and int(result) > 0:
            calls += 1
            total += int(result)
    return {"opens": len(SCRATCH_OPEN.findall(log)), "calls": calls, "bytes": total}


def traced_reads(tabscope, table, work):
    """Bytes tabscope reads from `table` over one structure session, and how it opens
    and reads back the scratch table of that pass."""
    log = os.path.join(work, "strace-" + os.path.basename(table) + ".log")
    wrapper = ("strace", "-f", "-y", "-qq", "-e", STRACE_CALLS, "-o", log, "--")
    structure_session(tabscope, os.path.dirname(table), wrapper, timeout=60)
    return bytes_read_by(log, table) | {"header": header_length(table),
                                        "scratch": scratch_io(log, os.path.dirname(table))}


def waiting_at(tabscope, folder, after_enter=None):
    """A session in `folder` waiting at its picker or, when `after_enter` is given, after
    Enter until that text is shown."""
    s = tabscope.start(folder)
    try:
        s.wait_idle(expect=PICKER_TITLE)
        if after_enter is not None:
            mark = len(s.out)
            s.send(ENTER)
            s.wait_idle(since=mark, expect=after_enter)
    except BaseException:
        s.kill()
        raise
    return s


def idle_cpu(tabscope, fixtures, seconds):
    """CPU used over `seconds` of waiting at the picker, the page wait and the reply
    prompt; the three programs wait side by side."""
    sessions = {}
    try:
        sessions["picker"] = waiting_at(tabscope, os.path.join(fixtures, "small"))
        sessions["page wait"] = waiting_at(tabscope, os.path.join(fixtures, "wide"), PAGE_PROMPT)
        sessions["reply prompt"] = waiting_at(tabscope, os.path.join(fixtures, "small"),
                                              REPLY_PROMPT)
        before = {k: cpu_sample(s.main_pid) for k, s in sessions.items()}
        time.sleep(seconds)  # the quantity measured is this very wait
        after = {k: cpu_sample(s.main_pid) for k, s in sessions.items()}
    finally:
        for s in sessions.values():
            s.kill()
    return {
        k: {
            "cpu_ms": (after[k][0] - before[k][0]) / 1e6,
            "ticks": after[k][1] - before[k][1],
            "switches": after[k][2] - before[k][2],
        }
        for k in sessions
    }


def write_calls(pid):
    """The write system calls `pid` has made so far."""
    with open(f"/proc/{pid}/io") as f:
        for line in f:
            if line.startswith("syscw:"):
                return int(line.split()[1])
    return 0


def terminal_bytes(tabscope, fixtures):
    """Bytes (and write calls) sent to the terminal for the first screen, one Down key
    without and one with scrolling, and one page of 54 fields."""
    result = {}
    s = tabscope.start(os.path.join(fixtures, "twenty"))
    try:
        s.wait_idle(expect=PICKER_TITLE)
        result["first screen (picker, 14 names)"] = (len(s.out), write_calls(s.main_pid))

        def down():
            mark, calls = len(s.out), write_calls(s.main_pid)
            s.send(tabscope.down)
            s.wait_idle(since=mark)
            return len(s.out) - mark, write_calls(s.main_pid) - calls

        result["Down key, no scroll"] = down()
        for _ in range(12):  # the bar to the last list row (row 19, the 14th name)
            down()
        result["Down key, list scrolls"] = down()
    finally:
        s.kill()

    w = tabscope.start(os.path.join(fixtures, "wide"))
    try:
        w.wait_idle(expect=PICKER_TITLE)
        mark, calls = len(w.out), write_calls(w.main_pid)
        w.send(ENTER)
        w.wait_idle(since=mark, expect=PAGE_PROMPT)
        result["Enter to page 1 of 120 fields"] = (len(w.out) - mark,
                                                   write_calls(w.main_pid) - calls)
        mark, calls = len(w.out), write_calls(w.main_pid)
        w.send(b" ")
        w.wait_idle(since=mark)  # the prompt stands where it stood, so it is not sent again
        result["one page of 54 fields (page 2)"] = (len(w.out) - mark,
                                                    write_calls(w.main_pid) - calls)
    finally:
        w.kill()
    return result


def crowd_picker(tabscope, folder, expect):
    """Seconds from start until the picker (or its no-match message) is drawn."""
    s = tabscope.start(folder)
    try:
        drawn = s.wait_idle(expect=expect)
        s.send(ESCAPE)
        s.finish()
    finally:
        s.kill()
    return drawn - tabscope.usage()["forked"]


def find_tables(spawn, folder, work):
    """Wall seconds of find listing the tables of `folder`."""
    report = os.path.join(work, "usage-find")
    subprocess.run([spawn, report, "find", ".", "-maxdepth", "1", "-iname", "*.dbf"],
                   cwd=folder, env=program_env("dumb"), stdout=subprocess.DEVNULL, check=True)
    return read_usage(report)["wall_s"]


CALLGRIND_TOTAL = re.compile(rb"^(?:summary|totals):\s+(\d+)", re.M)


def instruction_count(tabscope, cwd, work, name):
    """Instructions executed over one structure session, counted by callgrind."""
    out = os.path.join(work, f"callgrind-{name}.out")
    wrapper = ("valgrind", "--tool=callgrind", "-q", f"--callgrind-out-file={out}")
    structure_session(tabscope, cwd, wrapper, timeout=120)
    with open(out, "rb") as f:
        found = CALLGRIND_TOTAL.findall(f.read())
    if not found:
        raise SessionError("callgrind wrote no total")
    return int(found[-1])
