#!/usr/bin/env python3
"""The deep check: tabscope --check --deep over every record.

On the records' bench table (records/BIG.DBF: some 215 MB of C, N, D, L and M fields, and
its .DBT; see records_bench.py), tabscope --check --deep beside pgdbf's export of the
same table to PostgreSQL's COPY text (the fastest peer that reads every record and memo)
and `cat TABLE` (the floor: reading the file at all), in the same rounds. Target: --check
--deep takes at most a quarter of pgdbf's CPU; its ratio to cat's CPU is printed beside
it.

Peak RSS: --check --deep on records/TINY.DBF (1 KiB) and records/HUGE.DBF (1 GiB):
within 4 MiB of each other.

Many tables: --check --deep over the 10 000 tables of the listing's folder beside `cat`
over the same files. Target: its wall time at most 3x cat's.

Every run goes through the bench's launcher (wall time, CPU, peak RSS); the subjects run
in turn round by round, their order reversed every other round, and each ratio is the
median (with the interquartile range) of the ratios within a round.

Usage: deep_bench.py BUILD_DIR FIXTURES_DIR RESULTS_MD. BENCH_RUNS sets the rounds
(default 7); BENCH_STEPS, when set, runs this only if it names "deep".
"""
import os
import statistics
import sys
import tempfile

from listing_bench import FOLDERS, chosen, make_folder, publish, run
from records_bench import fixtures as record_tables
from records_bench import spread

TABLE = "records/BIG.DBF"
MEMO = "records/BIG.DBT"
SMALL = "records/TINY.DBF"
HUGE = "records/HUGE.DBF"
MANY = 10000
CPU_TARGET = 0.25   # of pgdbf's CPU
RSS_TARGET = 4096   # KiB between the 1 GiB table and the 1 KiB one
WALL_TARGET = 3.0   # of cat's wall time over the 10 000 tables


def rounds_of(spawn, subjects, rounds, work):
    """Each subject's runs, round by round, the order reversed every other round."""
    samples = {name: [] for name, _, _ in subjects}
    for name, argv, where in subjects:  # warm the page cache
        run(spawn, argv, where, work)
    for r in range(rounds):
        for name, argv, where in subjects if r % 2 == 0 else subjects[::-1]:
            samples[name].append(run(spawn, argv, where, work))
    return samples


def ratio(samples, a, b, key):
    return spread([x[key] / max(y[key], 1e-6) for x, y in zip(samples[a], samples[b])])


def row(name, s):
    med = lambda key: statistics.median(x[key] for x in s)
    return f"| {name} | {med('wall'):.3f} | {med('cpu'):.3f} | {int(med('rss'))} |"


def table(samples):
    lines = ["| | wall s | CPU s | peak RSS KiB |", "|---|---|---|---|"]
    return lines + [row(name, s) for name, s in samples.items()]


def verdict(met):
    return "met" if met else "missed"


def one_table(build, fixtures, spawn, rounds, work):
    tabscope = os.path.join(build, "tabscope")
    folder = os.path.join(fixtures, os.path.dirname(TABLE))
    name = os.path.basename(TABLE)
    subjects = [
        ("tabscope --check --deep", [tabscope, "--check", "--deep", name], folder),
        ("pgdbf -m (export)", ["/usr/bin/pgdbf", "-m", os.path.basename(MEMO), name], folder),
        ("cat", ["/bin/cat", name], folder),
    ]
    samples = rounds_of(spawn, subjects, rounds, work)
    cpu, cpu_lo, cpu_hi = ratio(samples, "tabscope --check --deep", "pgdbf -m (export)", "cpu")
    cat, cat_lo, cat_hi = ratio(samples, "tabscope --check --deep", "cat", "cpu")
    size = os.path.getsize(os.path.join(fixtures, TABLE)) / 1e6
    return [f"### --check --deep on a table of {size:.0f} MB (C, N, D, L, M)", ""] + table(
        samples) + [
        "",
        f"CPU x pgdbf's export: {cpu:.3f} (IQR {cpu_lo:.3f}-{cpu_hi:.3f}); target of "
        f"{CPU_TARGET:g}x {verdict(cpu <= CPU_TARGET)}.",
        f"CPU x cat's: {cat:.2f} (IQR {cat_lo:.2f}-{cat_hi:.2f}).", ""]


def peak_rss(build, fixtures, spawn, rounds, work):
    tabscope = os.path.join(build, "tabscope")
    subjects = [(f"--check --deep {path}", [tabscope, "--check", "--deep", os.path.basename(path)],
                 os.path.join(fixtures, os.path.dirname(path))) for path in (SMALL, HUGE)]
    samples = rounds_of(spawn, subjects, min(rounds, 3), work)
    small, huge = (statistics.median(x["rss"] for x in samples[s[0]]) for s in subjects)
    growth = huge - small
    return ["### Peak RSS of --check --deep, 1 KiB and 1 GiB", ""] + table(samples) + [
        "", f"The 1 GiB table takes {int(growth)} KiB more at its peak than the 1 KiB one: "
        f"target of {RSS_TARGET} KiB {verdict(growth <= RSS_TARGET)}.", ""]


def many_tables(build, fixtures, spawn, rounds, work):
    folder = make_folder(fixtures, MANY, FOLDERS[MANY])
    files = sorted(n for n in os.listdir(folder) if n.endswith(".DBF"))
    subjects = [("tabscope --check --deep", [os.path.join(build, "tabscope"), "--check", "--deep"],
                 folder),
                ("cat", ["/bin/cat", *files], folder)]
    samples = rounds_of(spawn, subjects, rounds, work)
    wall, lo, hi = ratio(samples, "tabscope --check --deep", "cat", "wall")
    return [f"### --check --deep over {MANY} tables", ""] + table(samples) + [
        "", f"Wall x cat's over the same files: {wall:.2f} (IQR {lo:.2f}-{hi:.2f}); target of "
        f"{WALL_TARGET:g}x {verdict(wall <= WALL_TARGET)}.", ""]


def main():
    build, fixtures, results = (os.path.abspath(a) for a in sys.argv[1:4])
    if not chosen("deep"):
        return
    rounds = int(os.environ.get("BENCH_RUNS", "7"))
    record_tables(fixtures)
    spawn = os.path.join(build, "bench", "bench_spawn")
    lines = ["## The deep check", "",
             f"{rounds} rounds, warm cache, medians; ratios paired within a round (median, "
             "interquartile range).", ""]
    with tempfile.TemporaryDirectory() as work:
        for step in (one_table, peak_rss, many_tables):
            lines += step(build, fixtures, spawn, rounds, work)
    publish(lines, results)


if __name__ == "__main__":
    main()
