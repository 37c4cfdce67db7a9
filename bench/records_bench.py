#!/usr/bin/env python3
"""Every record of a large table: tabscope --csv and --records beside the peers.

On a table of some 210 MB with C, N, D, L and M fields (every hundredth record with a
memo) and on a memo-heavy one (every record with a memo), tabscope --csv and
--records run beside pgdbf (the fastest peer, with -m for the memo text), dbview,
ogr2ogr's CSV, dbfread writing JSON Lines, and `cat` of the files (the floor: reading
the bytes and nothing else), all with their output to /dev/null. Every run goes
through the bench's launcher, which reports its wall time, CPU and peak RSS; the runs
are interleaved round by round (the order turned about every other round), and each
ratio is paired within its round: median and interquartile range.

The targets: --csv takes at most half of pgdbf's CPU, --records at most twice it, on
the large table; peak RSS of --records over a 1 GiB table within 4 MiB of that over a
1 KiB one.

Usage: records_bench.py BUILD_DIR FIXTURES_DIR RESULTS_MD
The tables are made once under FIXTURES_DIR/records and kept. BENCH_RUNS sets the rounds
(default 5); BENCH_STEPS, when set, runs this only if it names "records".
"""
import os
import statistics
import struct
import sys
import tempfile

from listing_bench import run  # one launcher's report: wall, CPU and peak RSS of a run

FIELDS = [("NAME", "C", 40, 0), ("CITY", "C", 20, 0), ("AMOUNT", "N", 12, 2),
          ("COUNT", "N", 6, 0), ("DAY", "D", 8, 0), ("PAID", "L", 1, 0), ("NOTE", "M", 10, 0)]
RECORD = 1 + sum(f[2] for f in FIELDS)  # 98 bytes
BIG_RECORDS = 2_200_000                 # 215 MB
MEMO_RECORDS = 200_000
HUGE_BYTES = 1 << 30
CSV_TARGET = 0.5      # --csv CPU at most this times pgdbf's
RECORDS_TARGET = 2.0  # --records CPU at most this times pgdbf's
RSS_TARGET_KIB = 4096
CHUNK = 10_000
DBFREAD = ("import json, sys\nfrom dbfread import DBF\nout = sys.stdout\n"
           "for r in DBF(sys.argv[1], char_decode_errors='replace'):\n"
           "    out.write(json.dumps(r, default=str) + '\\n')\n")


def header(records):
    h = bytearray(32)
    h[0], h[1], h[2], h[3] = 0x83, 124, 1, 31
    struct.pack_into("<IHH", h, 4, records, 32 + 32 * len(FIELDS) + 1, RECORD)
    for name, kind, length, decimals in FIELDS:
        h += name.encode().ljust(11, b"\0") + kind.encode() + bytes(4) + bytes([length, decimals])
        h += bytes(14)
    return bytes(h) + b"\r"


def record(i, block):
    """Record i, its memo at `block` (0: none)."""
    memo = b"%10d" % block if block else b" " * 10
    return (b" " + (b"Customer %d, \"quoted\" name" % i).ljust(40) + b"Springfield".ljust(20) +
            b"%12.2f" % (i * 1.25 % 99999) + b"%6d" % (i % 1000) +
            b"%04d%02d%02d" % (1990 + i % 30, 1 + i % 12, 1 + i % 28) + (b"T" if i % 3 else b"F") +
            memo)


def write_table(folder, stem, records, memo_every):
    """STEM.DBF of `records` records, every `memo_every`-th with a memo in STEM.DBT (0: none
    has one), written in chunks."""
    dbf, dbt = os.path.join(folder, stem + ".DBF"), os.path.join(folder, stem + ".DBT")
    blocks = 1
    with open(dbf + ".part", "wb") as t, open(dbt + ".part", "wb") as m:
        m.write(bytes(512))
        t.write(header(records))
        for start in range(0, records, CHUNK):
            rows = []
            for i in range(start, min(records, start + CHUNK)):
                block = 0
                if memo_every and i % memo_every == 0:
                    block = blocks
                    text = b"Memo of record %d: a line of text,\r\nand a second one." % i
                    m.write((text + b"\x1a\x1a").ljust(512, b"\0"))
                    blocks += 1
                rows.append(record(i, block))
            t.write(b"".join(rows))
        t.write(b"\x1a")
        m.seek(0)
        m.write(struct.pack("<I", blocks) + bytes(12) + b"\x03")
    os.rename(dbt + ".part", dbt)
    os.rename(dbf + ".part", dbf)


def fixtures(root):
    folder = os.path.join(root, "records")
    os.makedirs(folder, exist_ok=True)
    wanted = {"BIG": (BIG_RECORDS, 100), "MEMO": (MEMO_RECORDS, 1),
              "TINY": (8, 2), "HUGE": (HUGE_BYTES // RECORD, 0)}
    for stem, (records, every) in wanted.items():
        if not os.path.exists(os.path.join(folder, stem + ".DBF")):
            write_table(folder, stem, records, every)
    return folder


def subjects(build, stem):
    tabscope = os.path.join(build, "tabscope")
    table, memo = stem + ".DBF", stem + ".DBT"
    return [
        ("tabscope --csv", [tabscope, "--csv", table]),
        ("tabscope --records", [tabscope, "--records", table]),
        ("pgdbf -m", ["/usr/bin/pgdbf", "-m", memo, table]),
        ("dbview -b -t", ["/usr/bin/dbview", "-b", "-t", table]),
        ("ogr2ogr CSV", ["/usr/bin/ogr2ogr", "-f", "CSV", "/vsistdout/", table]),
        ("dbfread JSON Lines", ["/usr/bin/python3", "-c", DBFREAD, table]),
        ("cat", ["/bin/cat", table, memo]),
    ]


def measure(spawn, measured, folder, rounds, work):
    samples = {name: [] for name, _ in measured}
    for _, argv in measured[:3]:  # the page cache warm for everyone
        run(spawn, argv, folder, work)
    for r in range(rounds):
        for name, argv in (measured if r % 2 == 0 else measured[::-1]):
            samples[name].append(run(spawn, argv, folder, work))
    return samples


def spread(values):
    """The median and the interquartile range of `values`."""
    if len(values) < 2:
        return values[0], values[0], values[0]
    q = statistics.quantiles(values, n=4, method="inclusive")
    return statistics.median(values), q[0], q[2]


def ratio(samples, a, b, key="cpu"):
    return spread([x[key] / y[key] for x, y in zip(samples[a], samples[b])])


def section(title, measured, samples):
    lines = [f"### {title}", "",
             "| | wall s | CPU s | peak RSS KiB | CPU x pgdbf (IQR) | CPU x cat (IQR) |",
             "|---|---|---|---|---|---|"]
    for name, _ in measured:
        s = samples[name]
        p, c = ratio(samples, name, "pgdbf -m"), ratio(samples, name, "cat")
        lines.append(f"| {name} | {statistics.median(x['wall'] for x in s):.3f} | "
                     f"{statistics.median(x['cpu'] for x in s):.3f} | "
                     f"{int(statistics.median(x['rss'] for x in s))} | "
                     f"{p[0]:.2f} ({p[1]:.2f}-{p[2]:.2f}) | {c[0]:.2f} ({c[1]:.2f}-{c[2]:.2f}) |")
    return lines + [""]


def verdicts(title, samples):
    csv, records = ratio(samples, "tabscope --csv", "pgdbf -m")[0], ratio(
        samples, "tabscope --records", "pgdbf -m")[0]
    return [f"{title}: --csv takes {csv:.2f}x pgdbf's CPU: target of at most {CSV_TARGET:g}x "
            f"{'met' if csv <= CSV_TARGET else 'missed'}; --records {records:.2f}x: target of "
            f"at most {RECORDS_TARGET:g}x {'met' if records <= RECORDS_TARGET else 'missed'}.", ""]


def rss_lines(spawn, build, folder, rounds, work):
    tabscope = os.path.join(build, "tabscope")
    tiny, huge = [], []
    for _ in range(rounds):
        tiny.append(run(spawn, [tabscope, "--records", "TINY.DBF"], folder, work)["rss"])
        huge.append(run(spawn, [tabscope, "--records", "HUGE.DBF"], folder, work)["rss"])
    growth = statistics.median(huge) - statistics.median(tiny)
    size = os.path.getsize(os.path.join(folder, "HUGE.DBF"))
    return [f"Peak RSS of --records: {int(statistics.median(tiny))} KiB over a table of "
            f"{os.path.getsize(os.path.join(folder, 'TINY.DBF'))} bytes, "
            f"{int(statistics.median(huge))} KiB over one of {size / (1 << 30):.2f} GiB: "
            f"{growth:+.0f} KiB, target of at most {RSS_TARGET_KIB} KiB "
            f"{'met' if growth <= RSS_TARGET_KIB else 'missed'}.", ""]


def main():
    build, root, results = (os.path.abspath(a) for a in sys.argv[1:4])
    steps = os.environ.get("BENCH_STEPS")
    if steps and "records" not in steps.split(","):
        return
    rounds = int(os.environ.get("BENCH_RUNS", "5"))
    spawn = os.path.join(build, "bench", "bench_spawn")
    folder = fixtures(root)
    lines = ["## Every record of a table", "",
             f"{rounds} rounds, interleaved, warm cache, output to /dev/null, medians; ratios "
             "paired within a round (median and interquartile range). cat: `cat` of the table "
             "and its memo file, the floor of reading the bytes.", ""]
    with tempfile.TemporaryDirectory() as work:
        for stem, title in (("BIG", f"{BIG_RECORDS} records, "
                             f"{os.path.getsize(os.path.join(folder, 'BIG.DBF')) / 1e6:.0f} MB, "
                             "C N D L M, a memo in every hundredth record"),
                            ("MEMO", f"{MEMO_RECORDS} records, a memo in every one")):
            measured = subjects(build, stem)
            samples = measure(spawn, measured, folder, rounds, work)
            lines += section(title, measured, samples) + verdicts(stem + ".DBF", samples)
        lines += rss_lines(spawn, build, folder, rounds, work)
    text = "\n".join(lines)
    print(text)
    with open(results, "a") as f:
        f.write("\n" + text)


if __name__ == "__main__":
    main()
