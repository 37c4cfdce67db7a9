"""The tools a user would pick instead of tabscope to see a table's structure, run on the
same files: wall time, CPU time and peak RSS as bench_spawn reports them from wait4 (the
figures GNU time prints, but to the microsecond), and the bytes each reads from the
table."""

import os
import shutil
import subprocess

from scenarios import STRACE_CALLS, bytes_read_by, read_usage

DBFREAD = "import sys; from dbfread import DBF; print(DBF(sys.argv[1], load=False).fields)"

# name, kind ("C" or "interpreted"; GDAL is a C++ library with a large start-up), command
PEERS = [
    ("dbview", "C", lambda f: ["dbview", "-i", "-e", "-o", f]),
    ("dbfinfo (shapelib)", "C", lambda f: ["dbfinfo", f]),
    ("ogrinfo (GDAL)", "GDAL", lambda f: ["ogrinfo", "-so", "-al", f]),
    ("dbfread (Python)", "interpreted", lambda f: ["/usr/bin/python3", "-c", DBFREAD, f]),
    ("dbf_dump (Perl)", "interpreted", lambda f: ["dbf_dump", "--info", f]),
]


def references(tabscope_binary):
    """Floors to read the peers' and tabscope's figures against, measured the same way:
    starting any process at all, and starting tabscope without its terminal."""
    return [
        ("/bin/true (any process)", "reference", lambda f: ["/bin/true"]),
        ("tabscope --version (no terminal)", "reference",
         lambda f: [tabscope_binary, "--version"]),
    ]


def run_once(spawn, argv, work):
    """Wall time, CPU time and peak RSS of one run of `argv`."""
    report = os.path.join(work, "usage-peer")
    subprocess.run([spawn, report, *argv], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}, check=True)
    return read_usage(report)


def measure(spawn, argv, runs, work):
    samples = [run_once(spawn, argv, work) for _ in range(runs)]
    return {key: [s[key] for s in samples] for key in ("wall_s", "cpu_s", "maxrss_kb")}


def traced_bytes(argv, table, work, name):
    log = os.path.join(work, f"strace-peer-{name}-{os.path.basename(table)}.log")
    subprocess.run(["strace", "-f", "-y", "-qq", "-e", STRACE_CALLS, "-o", log, "--", *argv],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return bytes_read_by(log, table)


def missing_peers():
    """Peers whose program is not installed."""
    return [name for name, _kind, command in PEERS
            if shutil.which(command("x")[0], path="/usr/bin:/bin") is None]
