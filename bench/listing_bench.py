#!/usr/bin/env python3
"""The listing for scripts over 10 000 and 100 000 tables.

tabscope --json (and --list, and --check) in one run over a folder of N tables, beside
header_loop (bench/listing/header_loop.cc: a plain C loop that opens, fstats, preads the
header of and closes each table, and prints one line for it) and `head -c 4096 -q` over
the same files; in the smaller folder also dbfinfo (shapelib) in a shell loop, dbfread
in one Python process, and --json over 10 000 tables with a memo field whose memo file
is missing (each looked up in any case, in a folder read once). Every run goes through
the bench's launcher, which reports its wall time, CPU and peak RSS; the runs are
interleaved round by round, and the ratios are paired within a round.

There is no ratio to meet: the JSON library stays, and header_loop writes no JSON. The
CPU per table against header_loop's is shown, and callgrind's instructions a listed
table beside header_loop's, which read the same on any machine.
"CPUs busy" is CPU time over wall time: how many threads were at work, on average.

Usage: listing_bench.py BUILD_DIR FIXTURES_DIR RESULTS_MD
The folders are made once under FIXTURES_DIR (copies of small/SMALL.DBF, 40 fields; the
one without memo files with its first field made a memo field) and kept. The figures
are printed and appended to RESULTS_MD as a section of their own. BENCH_RUNS sets the
rounds (default 7; the peers run in the first only); BENCH_STEPS, when set, runs this
only if it names "listing".
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

FOLDERS = {10000: "listing10k", 100000: "listing100k"}
MEMOLESS = "listing10k-nomemo"
SOURCE = "small/SMALL.DBF"
# The peers are slow here (dbfread looks for each file in any case by listing the folder
# again, dbfinfo is a process per table), so they run in one round, in the smaller folder.
PEER_ROUNDS = 1
PEER_TABLES = 10000
FLOOR = "header_loop"
DBFREAD = ("import glob\nfrom dbfread import DBF\n"
           "for f in sorted(glob.glob('*.DBF')): DBF(f, load=False).fields\n")


def make_folder(fixtures, tables, name, memo=False):
    folder = os.path.join(fixtures, name)
    if os.path.isdir(folder):
        return folder
    building = folder + ".building"
    shutil.rmtree(building, ignore_errors=True)
    os.makedirs(building)
    with open(os.path.join(fixtures, SOURCE), "rb") as f:
        table = bytearray(f.read())
    if memo:  # version 83h and a memo field, and no memo file beside it
        table[0] = 0x83
        table[32 + 11] = ord("M")
    for i in range(tables):
        with open(os.path.join(building, f"T{i:06d}.DBF"), "wb") as f:
            f.write(table)
    os.rename(building, folder)
    return folder


def run(spawn, argv, folder, work):
    """Wall, user and system seconds and peak RSS (KiB) of one run of `argv` in `folder`."""
    report = os.path.join(work, "usage")
    subprocess.run([spawn, report, *argv], cwd=folder, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"},
                   check=False)
    with open(report) as f:
        fields = f.read().split()
    user, sys_ = int(fields[2]) / 1e6, int(fields[3]) / 1e6
    return {"wall": int(fields[1]) / 1e6, "user": user, "sys": sys_, "cpu": user + sys_,
            "rss": int(fields[4])}


def subjects(build, fixtures, folder, tables):
    """(name, argv, every round, folder it runs in) of what is measured beside `folder`."""
    tabscope = os.path.join(build, "tabscope")
    files = sorted(n for n in os.listdir(folder) if n.endswith(".DBF"))
    every = [
        ("tabscope --json", [tabscope, "--json"], True, folder),
        ("tabscope --list", [tabscope, "--list"], True, folder),
        ("tabscope --check", [tabscope, "--check"], True, folder),
        (FLOOR, [os.path.join(build, "bench", "header_loop")], True, folder),
        ("head -c 4096 -q", ["/usr/bin/head", "-c", "4096", "-q", *files], True, folder),
    ]
    if tables > PEER_TABLES:
        return every
    memoless = make_folder(fixtures, tables, MEMOLESS, memo=True)
    every.append(("tabscope --json, no memo files", [tabscope, "--json"], True, memoless))
    if shutil.which("dbfinfo", path="/usr/bin:/bin"):
        every.append(("dbfinfo, shell loop",
                      ["/bin/sh", "-c", 'for f in *.DBF; do dbfinfo "$f"; done'], False, folder))
    every.append(("dbfread, one process", ["/usr/bin/python3", "-c", DBFREAD], False, folder))
    return every


def measure(spawn, measured, rounds, work):
    samples = {name: [] for name, _, _, _ in measured}
    for name, argv, every_round, where in measured:  # warm the page cache and the dentries
        if every_round:
            run(spawn, argv, where, work)
    for r in range(rounds):
        order = measured if r % 2 == 0 else measured[::-1]
        for name, argv, every_round, where in order:
            if every_round or r < PEER_ROUNDS:
                samples[name].append(run(spawn, argv, where, work))
    return samples


def section(tables, rounds, measured, samples):
    floor = samples[FLOOR]
    lines = [f"### {tables} tables of 40 fields, one run each", "",
             "| | wall s | user s | sys s | CPU us per table | CPUs busy | peak RSS KiB "
             "| CPU x header_loop | wall x header_loop |", "|---|---|---|---|---|---|---|---|---|"]
    verdict = ""
    for name, _, _, _ in measured:
        s = samples[name]
        med = lambda key: statistics.median(x[key] for x in s)
        cpu = [a["cpu"] / b["cpu"] for a, b in zip(s, floor)]
        wall = [a["wall"] / b["wall"] for a, b in zip(s, floor)]
        busy = statistics.median(x["cpu"] / x["wall"] for x in s)  # the threads at work
        lines.append(f"| {name} | {med('wall'):.3f} | {med('user'):.3f} | {med('sys'):.3f} | "
                     f"{med('cpu') / tables * 1e6:.1f} | {busy:.2f} | {int(med('rss'))} | "
                     f"{statistics.median(cpu):.2f} ({min(cpu):.2f}-{max(cpu):.2f}) | "
                     f"{statistics.median(wall):.2f} ({min(wall):.2f}-{max(wall):.2f}) |")
        if name == "tabscope --json":
            ratio = statistics.median(cpu)
            verdict = (f"tabscope --json over {tables} tables takes {ratio:.2f}x header_loop's CPU "
                       "per table.")
    return lines + ["", verdict, ""]


# Instructions a listed table costs: callgrind over folders of INSTRUCTION_TABLES and of
# one table, the difference shared out; machine-independent, so comparable anywhere.
INSTRUCTION_TABLES = 201


def instructions(argv, folder, work):
    out = os.path.join(work, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "-q", f"--callgrind-out-file={out}", *argv],
                   cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}, check=True)
    with open(out) as f:
        totals = [line for line in f if line.startswith(("totals:", "summary:"))]
    return int(totals[-1].split()[1])


def instruction_lines(build, fixtures, work):
    one = make_folder(fixtures, 1, "listing1")
    many = make_folder(fixtures, INSTRUCTION_TABLES, f"listing{INSTRUCTION_TABLES}")
    lines = []
    for name, argv in (("tabscope --json", [os.path.join(build, "tabscope"), "--json"]),
                       (FLOOR, [os.path.join(build, "bench", "header_loop")])):
        each = (instructions(argv, many, work) - instructions(argv, one, work)) / (
            INSTRUCTION_TABLES - 1)
        lines.append(f"{name}: {each:,.0f} instructions a listed table (callgrind, "
                     f"{INSTRUCTION_TABLES} tables against one).")
    return lines + [""]


def chosen(step):
    """Whether BENCH_STEPS, when set, names `step`."""
    steps = os.environ.get("BENCH_STEPS")
    return not steps or step in steps.split(",")


def publish(lines, results):
    """Prints the section of `lines` and appends it to the report `results`."""
    text = "\n".join(lines)
    print(text)
    with open(results, "a") as f:
        f.write("\n" + text)


def main():
    build, fixtures, results = (os.path.abspath(a) for a in sys.argv[1:4])
    if not chosen("listing"):
        return
    rounds = int(os.environ.get("BENCH_RUNS", "7"))
    spawn = os.path.join(build, "bench", "bench_spawn")
    lines = ["## The listing for scripts", "",
             f"{rounds} rounds (peers {min(rounds, PEER_ROUNDS)}, in the smaller folder only), "
             "warm cache, medians; ratios paired within a round (median, min-max). "
             f"header_loop: a plain C loop (open, fstat, pread, close) over the same tables.", ""]
    with tempfile.TemporaryDirectory() as work:
        for tables in FOLDERS:
            folder = make_folder(fixtures, tables, FOLDERS[tables])
            measured = subjects(build, fixtures, folder, tables)
            lines += section(tables, rounds, measured, measure(spawn, measured, rounds, work))
        lines += instruction_lines(build, fixtures, work)
    publish(lines, results)


if __name__ == "__main__":
    main()
