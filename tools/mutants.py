#!/usr/bin/env python3
"""One-token mutation run: how many small faults in the code do the tests catch?

Each mutant changes one token of one line of src/dbf, src/listing, src/tty or
src/program (a comparison turned, && for ||, + for -, a number one off, true for false,
a ! dropped, a call statement deleted). For each, a scratch copy of the tree is
rebuilt and the unit and end-to-end tests are run; the mutant is killed when a test
fails (or hangs), survives when all pass, and is stillborn when it does not build.

    tools/mutants.py [--workers 4] [--minutes 60] [--sample N] [--seed 1]
                     [--only PATH] [--after RESULTS] [--out RESULTS]

The mutants are taken in a shuffled order (fixed by the seed) until the time is up or
the sample is done, so a short run is a fair sample of the whole set. The scratch
copies live in a folder of their own (--scratch, default build-mutants), with the
results as JSON lines; the source tree is never written. It is not part of make check:
a run takes an hour or more.
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DIRS = ["src/dbf", "src/listing", "src/tty", "src/program"]

# Binary operators, written with a blank on each side as the code's format writes them.
SWAPS = {
    "==": ["!="], "!=": ["=="], "<": ["<="], "<=": ["<"], ">": [">="], ">=": [">"],
    "&&": ["||"], "||": ["&&"], "+": ["-"], "-": ["+"], "*": ["/"], "/": ["*"],
    "+=": ["-="], "-=": ["+="], "&": ["|"], "|": ["&"],
}
BINARY = re.compile(r"(?<= )(==|!=|<=|>=|&&|\|\||\+=|-=|<|>|\+|-|\*|/|&|\|)(?= )")
NUMBER = re.compile(r"(?<![\w.'])(\d+)(?![\w.'])")
BOOL = re.compile(r"\b(true|false)\b")
NOT = re.compile(r"!(?=[\w(])")
CALL = re.compile(r"^(\s*)([A-Za-z_][\w:]*(?:(?:\.|->)[A-Za-z_]\w*)*\(.*\);)\s*$")
KEYWORDS = ("return", "if", "for", "while", "switch", "case", "throw", "delete", "static_assert",
            "using", "typedef", "template", "namespace")


def masked(line):
    """The line with string and character literals and // comments blanked out."""
    out, quote, k = [], None, 0
    while k < len(line):
        c = line[k]
        if quote:
            if c == "\\":
                out.append("  ")
                k += 2
                continue
            out.append(" " if c != quote else c)
            if c == quote:
                quote = None
        elif c in "\"'" and not (c == "'" and k and line[k - 1].isalnum()):
            quote = c
            out.append(c)
        elif line.startswith("//", k):
            break
        else:
            out.append(c)
        k += 1
    return "".join(out).ljust(len(line))[: len(line)]


def mutants_of(path):
    rel = os.path.relpath(path, TOP)
    found = []
    in_block = False
    in_raw = False  # inside a raw string literal: text, not code
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for n, line in enumerate(lines):
        if in_raw:
            in_raw = ')"' not in line
            continue
        if 'R"(' in line and ')"' not in line.split('R"(', 1)[1]:
            in_raw = True
            continue
        text = masked(line)
        if in_block:
            if "*/" in text:
                in_block = False
            continue
        stripped = text.strip()
        if stripped.startswith("/*"):
            in_block = "*/" not in stripped
            continue
        if not stripped or stripped.startswith("#") or stripped.startswith("*"):
            continue
        if "template" in text or "operator" in text or "#include" in text:
            continue

        def add(col, old, new, kind):
            found.append({"file": rel, "line": n + 1, "col": col, "old": old, "new": new,
                          "kind": kind, "text": line.strip()})

        for m in BINARY.finditer(text):
            for new in SWAPS[m.group(1)]:
                add(m.start(), m.group(1), new, "operator")
        for m in NUMBER.finditer(text):
            value = int(m.group(1))
            add(m.start(), m.group(1), str(value + 1), "number")
            if value > 0:
                add(m.start(), m.group(1), str(value - 1), "number")
        for m in BOOL.finditer(text):
            add(m.start(), m.group(1), "false" if m.group(1) == "true" else "true", "bool")
        for m in NOT.finditer(text):
            add(m.start(), "!", "", "not")
        call = CALL.match(text)
        if call and not call.group(2).startswith(KEYWORDS) and line.rstrip().endswith(";"):
            add(len(call.group(1)), line[len(call.group(1)):].rstrip(), ";", "call")
    return found


def all_mutants(only):
    paths = []
    for d in DIRS:
        for name in sorted(os.listdir(os.path.join(TOP, d))):
            if name.endswith((".cc", ".h")):
                paths.append(os.path.join(TOP, d, name))
    if only:
        paths = [p for p in paths if os.path.relpath(p, TOP) in only]
    return [m for p in paths for m in mutants_of(p)]


def run(cmd, cwd, timeout):
    """The exit code (or "timeout") and output of `cmd`; on a timeout the command and all
    it started (a mutant's hung test among them) are killed."""
    with subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, errors="replace", start_new_session=True) as proc:
        try:
            out, _ = proc.communicate(timeout=timeout)
            return proc.returncode, out
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            out, _ = proc.communicate()
            return "timeout", out


class Worker:
    """One scratch copy of the tree with a build of its own."""

    def __init__(self, scratch, k, jobs):
        self.src = os.path.join(scratch, f"w{k}")
        self.build = os.path.join(self.src, "build")
        self.jobs = jobs

    def prepare(self):
        if os.path.exists(self.src):
            shutil.rmtree(self.src)
        os.makedirs(self.src)
        files = subprocess.run(["git", "ls-files", "-z"], cwd=TOP, check=True,
                               stdout=subprocess.PIPE).stdout.split(b"\0")
        for rel in filter(None, files):
            rel = rel.decode()
            dest = os.path.join(self.src, rel)
            os.makedirs(os.path.dirname(dest), exist_ok=True)
            shutil.copy2(os.path.join(TOP, rel), dest, follow_symlinks=False)
        code, out = run(["cmake", "-S", ".", "-B", "build", "-G", "Ninja",
                         "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DTABSCOPE_TESTS=ON",
                         "-DTABSCOPE_BENCH=OFF"], self.src, 600)
        if code != 0:
            sys.exit(f"cannot configure {self.src}:\n{out}")
        code, out = self.compile()
        if code != 0:
            sys.exit(f"cannot build {self.src}:\n{out}")
        code, out = self.tests()
        if code != 0:
            sys.exit(f"the tests fail on the unchanged tree in {self.src}:\n{out[-4000:]}")

    def compile(self):
        return run(["cmake", "--build", "build", "-j", str(self.jobs), "--target", "unit_tests",
                    "e2e_tests"], self.src, 900)

    def tests(self):
        code, out = run([os.path.join(self.build, "tests", "unit_tests"), "--gtest_brief=1"],
                        self.build, 180)
        if code != 0:
            return code, out
        return run(["ctest", "-L", "e2e", "-j", str(self.jobs), "--timeout", "60",
                    "--stop-on-failure", "--output-on-failure"], self.build, 900)

    def try_mutant(self, m):
        path = os.path.join(self.src, m["file"])
        with open(path, encoding="utf-8") as f:
            original = f.read()
        lines = original.split("\n")
        line = lines[m["line"] - 1]
        col = m["col"]
        assert line[col:col + len(m["old"])] == m["old"], m
        lines[m["line"] - 1] = line[:col] + m["new"] + line[col + len(m["old"]):]
        started = time.monotonic()
        try:
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines))
            code, out = self.compile()
            if code != 0:
                return dict(m, result="stillborn", seconds=round(time.monotonic() - started))
            code, out = self.tests()
            result = "survived" if code == 0 else "killed"
            failed = re.findall(r"\[  FAILED  \] (\S+)|\d+ - (\S+) \(Failed|Timeout", out)
            first = next((a or b for a, b in failed if a or b), "timeout" if code == "timeout"
                         else "")
            return dict(m, result=result, by=first, seconds=round(time.monotonic() - started))
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)


def key(m):
    """A mutant by what it changes, whatever line the code has moved to."""
    return (m["file"], m["text"], m["col"], m["old"], m["new"])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--workers", type=int, default=4)
    ap.add_argument("--jobs", type=int, default=3, help="build and ctest jobs per worker")
    ap.add_argument("--minutes", type=float, default=60)
    ap.add_argument("--sample", type=int, default=0, help="at most this many mutants")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--only", action="append", help="only this file (repeatable)")
    ap.add_argument("--list", action="store_true", help="print the mutants and stop")
    ap.add_argument("--after", help="a results file of an earlier run: its survivors are tried "
                    "first, what it killed is not tried again")
    ap.add_argument("--scratch", default=os.path.join(TOP, "build-mutants"))
    ap.add_argument("--out", default=None)
    args = ap.parse_args()

    mutants = all_mutants(args.only)
    random.Random(args.seed).shuffle(mutants)
    if args.after:
        with open(args.after, encoding="utf-8") as f:
            before = {key(r): r["result"] for r in map(json.loads, f)}
        survivors = [m for m in mutants if before.get(key(m)) == "survived"]
        mutants = survivors + [m for m in mutants if key(m) not in before]
        print(f"{len(survivors)} survivors of {args.after} first", flush=True)
    print(f"{len(mutants)} mutants over {', '.join(DIRS)}; seed {args.seed}", flush=True)
    if args.list:
        for m in mutants:
            print(json.dumps(m))
        return
    if args.sample:
        mutants = mutants[: args.sample]
    out_path = args.out or os.path.join(args.scratch, "results.jsonl")
    os.makedirs(args.scratch, exist_ok=True)
    workers = [Worker(args.scratch, k, args.jobs) for k in range(args.workers)]
    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        list(pool.map(Worker.prepare, workers))
    print("scratch trees built and their tests pass", flush=True)

    deadline = time.monotonic() + args.minutes * 60
    queue = list(reversed(mutants))
    lock = threading.Lock()
    results = []

    def drain(worker):
        while True:
            with lock:
                if not queue or time.monotonic() > deadline:
                    return
                m = queue.pop()
            r = worker.try_mutant(m)
            with lock:
                results.append(r)
                with open(out_path, "a", encoding="utf-8") as f:
                    f.write(json.dumps(r) + "\n")
                print(f"{len(results)}: {r['result']:9} {r['file']}:{r['line']} "
                      f"{r['old']!r} -> {r['new']!r} {r.get('by', '')}", flush=True)

    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        list(pool.map(drain, workers))
    report(results, len(mutants))


def report(results, planned):
    counts = {k: sum(r["result"] == k for r in results) for k in ("killed", "survived",
                                                                    "stillborn")}
    live = counts["killed"] + counts["survived"]
    print(f"\n{len(results)} of {planned} mutants tried: {counts['killed']} killed, "
          f"{counts['survived']} survived, {counts['stillborn']} did not build")
    if live:
        print(f"killed {100.0 * counts['killed'] / live:.1f} % of those that built")
    for r in sorted((r for r in results if r["result"] == "survived"),
                    key=lambda r: (r["file"], r["line"])):
        print(f"  survived: {r['file']}:{r['line']} {r['old']!r} -> {r['new']!r}")


if __name__ == "__main__":
    main()
