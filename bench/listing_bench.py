#!/usr/bin/env python3
"""The listing for scripts over 10 000 tables.

tabscope --json (and --list, and --check) in one run over a folder of 10 000 tables,
beside `head -c 4096 -q` over the same files (what reading their headers costs), dbfinfo
(shapelib) over them in a shell loop and dbfread in one Python process; and --json over
10 000 tables with a memo field whose memo file is missing (each looked up in any case,
in a folder read once). Every run goes
through the bench's launcher, which reports its wall time, CPU and peak RSS; the runs
are interleaved round by round, and the ratios are paired within a round.

Usage: listing_bench.py BUILD_DIR FIXTURES_DIR RESULTS_MD
The folders are made once under FIXTURES_DIR (copies of small/SMALL.DBF, 40 fields; the
second with its first field made a memo field) and kept. The figures are printed and appended to RESULTS_MD as a section of their own.
BENCH_RUNS sets the rounds (default 7; the peers run in the first only).
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

TABLES = 10000
SOURCE = "small/SMALL.DBF"
FOLDER = "listing10k"
MEMOLESS = "listing10k-nomemo"
# The peers are slow here (dbfread looks for each file in any case by listing the folder
# again, dbfinfo is a process per table), so they run in one round.
PEER_ROUNDS = 1
TARGET = 2.0  # --json within this factor of head, in wall time and in CPU time
DBFREAD = ("import glob\nfrom dbfread import DBF\n"
           "for f in sorted(glob.glob('*.DBF')): DBF(f, load=False).fields\n")


def make_folder(fixtures, name=FOLDER, memo=False):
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
    for i in range(TABLES):
        with open(os.path.join(building, f"T{i:05d}.DBF"), "wb") as f:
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
    return {"wall": int(fields[1]) / 1e6, "user": int(fields[2]) / 1e6,
            "sys": int(fields[3]) / 1e6, "rss": int(fields[4])}


def subjects(build, folder, memoless):
    """(name, argv, every round, folder) of each run."""
    tabscope = os.path.join(build, "tabscope")
    files = sorted(n for n in os.listdir(folder) if n.endswith(".DBF"))
    every = [
        ("tabscope --json", [tabscope, "--json"], True, folder),
        ("tabscope --list", [tabscope, "--list"], True, folder),
        ("tabscope --check", [tabscope, "--check"], True, folder),
        ("tabscope --json, no memo files", [tabscope, "--json"], True, memoless),
        ("head -c 4096 -q", ["/usr/bin/head", "-c", "4096", "-q", *files], True, folder),
    ]
    if shutil.which("dbfinfo", path="/usr/bin:/bin"):
        every.append(("dbfinfo, shell loop",
                      ["/bin/sh", "-c", 'for f in *.DBF; do dbfinfo "$f"; done'], False, folder))
    every.append(("dbfread, one process", ["/usr/bin/python3", "-c", DBFREAD], False, folder))
    return every


def main():
    build, fixtures, results = (os.path.abspath(a) for a in sys.argv[1:4])
    rounds = int(os.environ.get("BENCH_RUNS", "7"))
    spawn = os.path.join(build, "bench", "bench_spawn")
    folder = make_folder(fixtures)
    memoless = make_folder(fixtures, MEMOLESS, memo=True)
    measured = subjects(build, folder, memoless)
    samples = {name: [] for name, _, _, _ in measured}
    with tempfile.TemporaryDirectory() as work:
        for name, argv, every_round, where in measured:  # warm the page cache and dentries
            if every_round:
                run(spawn, argv, where, work)
        for r in range(rounds):
            for name, argv, every_round, where in measured:
                if every_round or r < PEER_ROUNDS:
                    samples[name].append(run(spawn, argv, where, work))

    head = samples["head -c 4096 -q"]
    lines = [f"## The listing for scripts: {TABLES} tables of 40 fields, one run each", "",
             f"{rounds} rounds (peers {min(rounds, PEER_ROUNDS)}), warm cache, medians; "
             f"ratios: wall time, and CPU time (user + system), over head's in the same round "
             f"(median, min-max).", "",
             "| | wall s | user s | sys s | peak RSS KiB | x head wall | x head CPU |",
             "|---|---|---|---|---|---|---|"]
    verdict = ""
    cpu = lambda x: x["user"] + x["sys"]
    for name, _, _, _ in measured:
        s = samples[name]
        walls = [a["wall"] / b["wall"] for a, b in zip(s, head)]
        cpus = [cpu(a) / max(cpu(b), 1e-6) for a, b in zip(s, head)]
        med = lambda key: statistics.median(x[key] for x in s)
        lines.append(f"| {name} | {med('wall'):.3f} | {med('user'):.3f} | {med('sys'):.3f} | "
                     f"{int(med('rss'))} | {statistics.median(walls):.2f} "
                     f"({min(walls):.2f}-{max(walls):.2f}) | {statistics.median(cpus):.2f} "
                     f"({min(cpus):.2f}-{max(cpus):.2f}) |")
        if name == "tabscope --json":
            wall, cpu_ratio = statistics.median(walls), statistics.median(cpus)
            within = lambda r: "within" if r <= TARGET else "NOT within"
            verdict = (f"tabscope --json is {wall:.2f}x head in wall time ({within(wall)} the "
                       f"{TARGET:g}x target) and {cpu_ratio:.2f}x in CPU time "
                       f"({within(cpu_ratio)} it).")
    lines += ["", verdict, ""]
    text = "\n".join(lines)
    print(text)
    with open(results, "a") as f:
        f.write("\n" + text)


if __name__ == "__main__":
    main()
