#!/usr/bin/env python3
"""Whether two builds of tabscope send a terminal the same bytes, screen for screen.

Each binary is driven through the bench's sessions (the picker, a structure of 40 fields
and of 120 fields over its pages, the bar moved down a list that scrolls, a folder of 98
tables, back to the list and out) on several terminal types, and everything it writes
is kept; the sessions of the two binaries must match byte for byte. For a change that
must leave what the terminal receives as it was (a faster diff, a leaner start): build
the tree before it, then run this against both.

usage: session_bytes.py BENCH_BUILD_DIR FIXTURES_DIR BINARY_BEFORE BINARY_AFTER
BENCH_BUILD_DIR holds bench/bench_spawn; FIXTURES_DIR the bench's fixture folders
(`make bench` writes them to build-bench/bench-fixtures). Exit status 1 when any session
differs; the differing pairs are kept in a folder of their own, named at the end."""

import os
import sys
import tempfile

import scenarios

DOWN = "down"  # the terminal's own Down key, from its entry
# (folder, keys, what each key's screen must show before the next, None: anything).
# The last key ends the program.
SESSIONS = [
    ("small", [b"\r", b"n"], [scenarios.REPLY_PROMPT]),
    ("big", [b"\r", b"y", b"\x1b"], [scenarios.REPLY_PROMPT, scenarios.PICKER_TITLE]),
    ("wide", [b"\r", b" ", b" ", b"n"], [scenarios.PAGE_PROMPT, None, scenarios.REPLY_PROMPT]),
    ("twenty", [DOWN] * 15 + [b"\r", b"n"], [None] * 15 + [scenarios.REPLY_PROMPT]),
    ("crowd98", [DOWN] * 3 + [b"\x1b"], [None] * 3),
]
TERMS = ["xterm-256color", "xterm", "linux", "vt100", "vt220", "screen", "tmux-256color",
         "rxvt", "ansi"]


def session_bytes(tabscope, folder, keys, expects):
    """Everything the program writes over one session."""
    s = tabscope.start(folder)
    try:
        s.wait_idle(expect=scenarios.PICKER_TITLE)
        for i, key in enumerate(keys):
            mark = len(s.out)
            s.send(tabscope.down if key == DOWN else key)
            if i < len(expects):
                s.wait_idle(since=mark, expect=expects[i])
        s.finish()
    finally:
        s.kill()
    return bytes(s.out)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    build, fixtures, before, after = (os.path.abspath(a) for a in sys.argv[1:])
    spawn = os.path.join(build, "bench", "bench_spawn")
    work = tempfile.mkdtemp(prefix="tabscope-session-bytes-")
    differ = 0
    for term in TERMS:
        pair = [scenarios.Tabscope(b, spawn, work, term=term) for b in (before, after)]
        for folder, keys, expects in SESSIONS:
            path = os.path.join(fixtures, folder)
            got = [session_bytes(t, path, keys, expects) for t in pair]
            same = got[0] == got[1]
            print(f"{term:16} {folder:8} {len(got[0]):6} B  "
                  f"{'same' if same else f'DIFFERENT ({len(got[1])} B after)'}")
            if not same:
                differ += 1
                for name, data in zip(("before", "after"), got):
                    with open(os.path.join(work, f"{term}-{folder}-{name}.bin"), "wb") as f:
                        f.write(data)
    print(f"{differ} of {len(TERMS) * len(SESSIONS)} sessions differ"
          + (f"; their bytes are in {work}" if differ else ""))
    if not differ:
        for name in os.listdir(work):
            os.remove(os.path.join(work, name))
        os.rmdir(work)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
