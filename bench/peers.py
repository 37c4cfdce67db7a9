"""The tools a user would pick instead of tabscope to see a table's structure, run on the
same files: wall time, CPU time and peak RSS from wait4 (the figures GNU time prints,
but to the microsecond), and the bytes each reads from the table."""

import os
import shutil
import subprocess
import time

from scenarios import STRACE_CALLS, bytes_read_by

DBFREAD = "import sys; from dbfread import DBF; print(DBF(sys.argv[1], load=False).fields)"

# name, kind ("C" or "interpreted"; GDAL is a C++ library with a large start-up), command
PEERS = [
    ("dbview", "C", lambda f: ["dbview", "-i", "-e", "-o", f]),
    ("dbfinfo (shapelib)", "C", lambda f: ["dbfinfo", f]),
    ("ogrinfo (GDAL)", "GDAL", lambda f: ["ogrinfo", "-so", "-al", f]),
    ("dbfread (Python)", "interpreted", lambda f: ["/usr/bin/python3", "-c", DBFREAD, f]),
    ("dbf_dump (Perl)", "interpreted", lambda f: ["dbf_dump", "--info", f]),
]


def run_once(argv):
    """(wall seconds, CPU seconds, peak RSS in KB) of one run of `argv`."""
    started = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"})
    _, status, rusage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - started
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise RuntimeError(f"{argv[0]} failed with {child.returncode}")
    return wall, rusage.ru_utime + rusage.ru_stime, rusage.ru_maxrss


def measure(argv, runs):
    samples = [run_once(argv) for _ in range(runs)]
    return {
        "wall_s": [s[0] for s in samples],
        "cpu_s": [s[1] for s in samples],
        "maxrss_kb": [s[2] for s in samples],
    }


def traced_bytes(argv, table, work, name):
    log = os.path.join(work, f"strace-peer-{name}-{os.path.basename(table)}.log")
    subprocess.run(["strace", "-f", "-y", "-qq", "-e", STRACE_CALLS, "-o", log, "--", *argv],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return bytes_read_by(log, table)


def missing_peers():
    """Peers whose program is not installed."""
    return [name for name, _kind, command in PEERS
            if shutil.which(command("x")[0], path="/usr/bin:/bin") is None]
