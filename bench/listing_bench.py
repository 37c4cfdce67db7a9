#!/usr/bin/env python3
"""The listing for scripts over 10 000 tables.

tabscope --json (and --list) in one run over a folder of 10 000 tables, beside
`head -c 4096 -q` over the same files (what reading their headers costs), dbfinfo
(shapelib) over them in a shell loop and dbfread in one Python process. Every run goes
through the bench's launcher, which reports its wall time, CPU and peak RSS; the runs
are interleaved round by round, and the ratios are paired within a round.

Usage: listing_bench.py BUILD_DIR FIXTURES_DIR RESULTS_MD
The folder is made once under FIXTURES_DIR (copies of small/SMALL.DBF, 40 fields) and
kept. The figures are printed and appended to RESULTS_MD as a section of their own.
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
# The peers are slow here (dbfread looks for each file in any case by listing the folder
# again, dbfinfo is a process per table), so they run in one round.
PEER_ROUNDS = 1
TARGET = 2.0  # --json within this factor of head
DBFREAD = ("import glob\nfrom dbfread import DBF\n"
           "for f in sorted(glob.glob('*.DBF')): DBF(f, load=False).fields\n")


def make_folder(fixtures):
    folder = os.path.join(fixtures, FOLDER)
    if os.path.isdir(folder):
        return folder
    building = folder + ".building"
    shutil.rmtree(building, ignore_errors=True)
    os.makedirs(building)
    source = os.path.join(fixtures, SOURCE)
    for i in range(TABLES):
        shutil.copyfile(source, os.path.join(building, f"T{i:05d}.DBF"))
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


def subjects(build, folder):
    tabscope = os.path.join(build, "tabscope")
    files = sorted(n for n in os.listdir(folder) if n.endswith(".DBF"))
    every = [
        ("tabscope --json", [tabscope, "--json"], True),
        ("tabscope --list", [tabscope, "--list"], True),
        ("head -c 4096 -q", ["/usr/bin/head", "-c", "4096", "-q", *files], True),
    ]
    if shutil.which("dbfinfo", path="/usr/bin:/bin"):
        every.append(("dbfinfo, shell loop", ["/bin/sh", "-c", 'for f in *.DBF; do dbfinfo "$f"; done'],
                      False))
    every.append(("dbfread, one process", ["/usr/bin/python3", "-c", DBFREAD], False))
    return every


def main():
    build, fixtures, results = (os.path.abspath(a) for a in sys.argv[1:4])
    rounds = int(os.environ.get("BENCH_RUNS", "7"))
    spawn = os.path.join(build, "bench", "bench_spawn")
    folder = make_folder(fixtures)
    measured = subjects(build, folder)
    samples = {name: [] for name, _, _ in measured}
    with tempfile.TemporaryDirectory() as work:
        for name, argv, every_round in measured:  # warm the page cache and the dentries
            if every_round:
                run(spawn, argv, folder, work)
        for r in range(rounds):
            for name, argv, every_round in measured:
                if every_round or r < PEER_ROUNDS:
                    samples[name].append(run(spawn, argv, folder, work))

    head = samples["head -c 4096 -q"]
    lines = [f"## The listing for scripts: {TABLES} tables of 40 fields, one run each", "",
             f"{rounds} rounds (peers {min(rounds, PEER_ROUNDS)}), warm cache, medians; "
             f"ratio: wall time over head's in the same round (median, min-max).", "",
             "| | wall s | user s | sys s | peak RSS KiB | x head |", "|---|---|---|---|---|---|"]
    verdict = ""
    for name, _, _ in measured:
        s = samples[name]
        ratios = [a["wall"] / b["wall"] for a, b in zip(s, head)]
        med = lambda key: statistics.median(x[key] for x in s)
        lines.append(f"| {name} | {med('wall'):.3f} | {med('user'):.3f} | {med('sys'):.3f} | "
                     f"{int(med('rss'))} | {statistics.median(ratios):.2f} "
                     f"({min(ratios):.2f}-{max(ratios):.2f}) |")
        if name == "tabscope --json":
            ratio = statistics.median(ratios)
            verdict = (f"tabscope --json is {ratio:.2f}x head: "
                       f"{'within' if ratio <= TARGET else 'NOT within'} the {TARGET:g}x target.")
    lines += ["", verdict, ""]
    text = "\n".join(lines)
    print(text)
    with open(results, "a") as f:
        f.write("\n" + text)


if __name__ == "__main__":
    main()
