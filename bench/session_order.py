#!/usr/bin/env python3
"""Writes the link order of the functions a session runs (cmake/session_order.txt).

The linker puts these functions first, next to each other, so that a session maps a
few contiguous pages of the binary instead of some of every part of it: the kernel maps
a file's pages in blocks of 64 KiB around each one touched, and peak RSS counts them all.

The sessions are the ones a user runs most: the picker, a table of one page and its
summary, N; then a table of three pages, a page turned, Y, the picker again, Escape.
Each runs under callgrind, which names every function executed in the binary.

usage: session_order.py BUILD_DIR FIXTURES_DIR OUT_FILE
BUILD_DIR holds the Release binary and bench_spawn; FIXTURES_DIR the bench's fixtures
(bench/run.sh writes them). Run it again (`make session-order`) when functions that
sessions run are renamed or added: a function missing from the list only costs memory,
never correctness."""

import os
import re
import sys
import tempfile

import scenarios
from scenarios import ENTER, ESCAPE, PAGE_PROMPT, PICKER_TITLE, REPLY_PROMPT

DEFINITION = re.compile(r"^(ob|cob|fn|cfn)=\((\d+)\)(?: (.*))?$")


def executed_functions(callgrind_out, binary):
    """The functions of `binary` that ran, in the order callgrind first names them."""
    names = {"ob": {}, "fn": {}}
    current_object = None
    found = []
    with open(callgrind_out) as f:
        for line in f:
            m = DEFINITION.match(line.rstrip("\n"))
            if not m:
                continue
            kind, number, name = m.groups()
            table = names["ob" if kind in ("ob", "cob") else "fn"]
            if name:
                table[number] = name
            if kind == "ob":
                current_object = table[number]
            elif kind == "fn" and current_object == binary:
                found.append(table[number])
    return found


def traced(tabscope, cwd, work, name, session):
    """Runs `session` (tabscope, cwd, wrapper) under callgrind; the functions it ran."""
    out = os.path.join(work, f"callgrind-{name}.out")
    wrapper = ("valgrind", "--tool=callgrind", "-q", "--demangle=no",
               f"--callgrind-out-file={out}")
    session(tabscope, cwd, wrapper)
    return executed_functions(out, tabscope.binary)


def one_page(tabscope, cwd, wrapper):
    """The bench's session: the picker, Enter on a table of one page, its summary, N."""
    scenarios.structure_session(tabscope, cwd, wrapper, timeout=120)


def pages_and_again(tabscope, cwd, wrapper):
    """A table of three pages, each page turned, Y, the picker again, Escape."""
    s = tabscope.start(cwd, wrapper)
    try:
        s.wait_idle(expect=PICKER_TITLE, timeout=120)
        # The page prompt stays where it stands, so the second page sends no new one.
        for key, expect in ((ENTER, PAGE_PROMPT), (b" ", None), (b" ", REPLY_PROMPT),
                            (b"y", PICKER_TITLE)):
            mark = len(s.out)
            s.send(key)
            s.wait_idle(since=mark, expect=expect, timeout=120)
        s.send(ESCAPE)
        s.finish(120)
    finally:
        s.kill()


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    build, fixtures, out_file = sys.argv[1:]
    with tempfile.TemporaryDirectory(prefix="tabscope-order-") as work:
        tabscope = scenarios.Tabscope(os.path.join(build, "tabscope"),
                                      os.path.join(build, "bench", "bench_spawn"), work)
        order = []
        for name, folder, session in (("one-page", "small", one_page),
                                    ("pages", "wide", pages_and_again)):
            for function in traced(tabscope, os.path.join(fixtures, folder), work, name, session):
                if function not in order:
                    order.append(function)
    with open(out_file, "w") as f:
        f.write("".join(f"{function}\n" for function in order))
    print(f"session_order: {len(order)} functions to {out_file}", file=sys.stderr)


if __name__ == "__main__":
    sys.exit(main())
