"""Runs every measurement of `make bench` and writes the results as one Markdown report,
and the raw figures as bench-results.json beside it.

usage: measure.py BUILD_DIR FIXTURES_DIR REPORT_FILE
Environment: BENCH_RUNS (rounds, default 31), BENCH_IDLE_SECONDS (length of the idle
waits, default 10), BENCH_STEPS (the steps to run, by name, comma-separated; default all)."""

import datetime
import glob
import json
import os
import platform
import subprocess
import sys
import tempfile
import traceback

import peers
import render_costs
import report
import scenarios

# The least a session of these screens costs (bench/floor/session_floor.cc).
FLOOR = "session floor (C)"


def contestants(tabscope, spawn, fixtures, work):
    """Everything timed in the rounds: (name, kind, run) where run(size) measures one
    session or one run on that table. Peers that are not installed are left out (and
    reported as missing)."""
    folders = {size: os.path.join(fixtures, size) for size in ("small", "big")}
    tables = {"small": os.path.join(folders["small"], "SMALL.DBF"),
              "big": os.path.join(folders["big"], "BIG.DBF")}
    floor = scenarios.Tabscope(
        os.path.join(os.path.dirname(tabscope.binary), "bench", "session_floor"), spawn, work)
    entries = [("tabscope", "tabscope",
                lambda size: scenarios.structure_session(tabscope, folders[size])),
               (FLOOR, "floor", lambda size: scenarios.structure_session(floor, folders[size]))]
    missing = set(peers.missing_peers())
    for name, kind, command in peers.PEERS + peers.references(tabscope.binary):
        if name not in missing:
            entries.append((name, kind, lambda size, c=command: peers.run_once(
                spawn, c(tables[size]), work)))
    return entries, tables


def run_rounds(tabscope, spawn, fixtures, runs, work):
    """Round after round, each of tabscope and the peers once on each table, so that
    whatever the machine does meanwhile falls on all of them alike and the figures of
    one round can be set against each other. Every other round runs in reverse order."""
    entries, _tables = contestants(tabscope, spawn, fixtures, work)
    samples = {name: {"kind": kind, "small": [], "big": []} for name, kind, _run in entries}
    for round_no in range(runs):
        order = entries if round_no % 2 == 0 else entries[::-1]
        sizes = ("small", "big") if round_no % 2 == 0 else ("big", "small")
        for name, _kind, run in order:
            for size in sizes:
                samples[name][size].append(run(size))
    sessions = samples.pop("tabscope")
    return {"sessions": {size: sessions[size] for size in ("small", "big")},
            "peers": {
                name: {"kind": entry["kind"]} | {
                    size: {key: [x[key] for x in entry[size]]
                           for key in ("wall_s", "cpu_s", "maxrss_kb", "picker_s")
                           if key in entry[size][0]}
                    for size in ("small", "big")}
                for name, entry in samples.items()}}


def peer_reads(tabscope, spawn, fixtures, work):
    """Bytes each peer reads from each table (one traced run, not timed)."""
    _entries, tables = contestants(tabscope, spawn, fixtures, work)
    missing = set(peers.missing_peers())
    return {name: {size: peers.traced_bytes(command(table), table, work, name.split()[0])
                   for size, table in tables.items()}
            for name, _kind, command in peers.PEERS if name not in missing}


def run_crowds(tabscope, fixtures, runs, work):
    """tabscope and find in turn, round by round, in each crowded folder."""
    folders = {"no table": ("crowd0", scenarios.NO_MATCH),
               "98 tables": ("crowd98", scenarios.PICKER_TITLE)}
    results = {}
    for label, (folder, expect) in folders.items():
        path = os.path.join(fixtures, folder)
        scenarios.find_tables(tabscope.spawn, path, work)  # the directory into the cache
        tab, found = [], []
        for _ in range(runs):
            tab.append(scenarios.crowd_picker(tabscope, path, expect))
            found.append(scenarios.find_tables(tabscope.spawn, path, work))
        results[label] = {"tabscope_s": tab, "find_s": found}
    return results


def run_micro(build, work):
    """Medians of the hot-path benchmarks and of the render step."""
    medians = []
    for program in ("micro_bench", "render_bench"):
        out = os.path.join(work, program + ".json")
        subprocess.run(
            [os.path.join(build, "bench", program), f"--benchmark_out={out}",
             "--benchmark_out_format=json", "--benchmark_min_time=0.2",
             "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
        with open(out) as f:
            data = json.load(f)
        medians += [b for b in data["benchmarks"] if b.get("aggregate_name") == "median"]
    return medians


def machine():
    model = "unknown CPU"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return {
        "date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
        "cores": len(os.sched_getaffinity(0)),
        "cpu": model,
        "kernel": platform.release(),
    }


def remove_stray_scratch(fixtures):
    """A scratch table left in a fixture folder (by a run that was killed) would be
    listed first and viewed in place of the fixture."""
    stray = glob.glob(os.path.join(fixtures, "*", "TEMP*.DBF"))
    for path in stray:
        os.remove(path)
    return stray


ORDER_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake",
                          "session_order.txt")


def session_order_found(binary):
    """How many of the functions cmake/session_order.txt names the binary still has: a
    function renamed since the list was written is linked anywhere, and its pages count
    in the peak RSS."""
    with open(ORDER_FILE) as f:
        wanted = {line.strip() for line in f if line.strip() and not line.startswith("#")}
    out = subprocess.run(["nm", "--defined-only", binary], capture_output=True, text=True,
                         check=True).stdout
    have = {line.split()[-1] for line in out.splitlines() if line.strip()}
    return {"listed": len(wanted), "found": len(wanted & have)}


def session_instructions(tabscope, build, folder, work):
    """Instructions of one structure session on each table, and of the session floor's."""
    floor = scenarios.Tabscope(os.path.join(build, "bench", "session_floor"), tabscope.spawn,
                               work)
    counts = {n: scenarios.instruction_count(tabscope, folder[n], work, n) for n in folder}
    counts["floor"] = {n: scenarios.instruction_count(floor, folder[n], work, "floor-" + n)
                       for n in folder}
    return counts


def steps(build, fixtures, runs, idle_seconds, work):
    spawn = os.path.join(build, "bench", "bench_spawn")
    tabscope = scenarios.Tabscope(os.path.join(build, "tabscope"), spawn, work)
    folder = {name: os.path.join(fixtures, name) for name in ("small", "big")}
    return [
        ("rounds", lambda: run_rounds(tabscope, spawn, fixtures, runs, work)),
        ("reads", lambda: {n: scenarios.traced_reads(tabscope, os.path.join(folder[n], f), work)
                           for n, f in (("small", "SMALL.DBF"), ("big", "BIG.DBF"))}),
        ("peer_reads", lambda: peer_reads(tabscope, spawn, fixtures, work)),
        ("idle", lambda: scenarios.idle_cpu(tabscope, fixtures, idle_seconds)),
        ("terminal_bytes", lambda: scenarios.terminal_bytes(tabscope, fixtures)),
        ("render_costs", lambda: render_costs.render_costs(tabscope, fixtures, work)),
        ("crowds", lambda: run_crowds(tabscope, fixtures, runs, work)),
        ("callgrind", lambda: session_instructions(tabscope, build, folder, work)),
        ("micro", lambda: run_micro(build, work)),
        ("session_order", lambda: session_order_found(tabscope.binary)),
    ]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    build, fixtures, report_file = sys.argv[1:]
    runs = int(os.environ.get("BENCH_RUNS", "31"))
    idle_seconds = float(os.environ.get("BENCH_IDLE_SECONDS", "10"))
    results = {"machine": machine(), "runs": runs, "idle_seconds": idle_seconds, "errors": []}
    chosen = os.environ.get("BENCH_STEPS")
    chosen = chosen.split(",") if chosen else None
    missing = peers.missing_peers()
    if missing and (chosen is None or {"rounds", "peer_reads"} & set(chosen)):
        results["errors"].append(f"peers not installed: {', '.join(missing)}")
    for path in remove_stray_scratch(fixtures):
        print(f"bench: removed a stray scratch table {path}", file=sys.stderr)
    with tempfile.TemporaryDirectory(prefix="tabscope-bench-") as work:
        for name, step in steps(build, fixtures, runs, idle_seconds, work):
            if chosen and name not in chosen:
                continue
            print(f"bench: {name} ...", file=sys.stderr, flush=True)
            try:
                got = step()
                # The rounds give two entries, tabscope's sessions and the peers' runs.
                results.update(got if name == "rounds" else {name: got})
            except Exception as e:  # one failed step must not lose the others' figures
                traceback.print_exc()
                results["errors"].append(f"{name}: {e}")
    results["sizes"] = {n: os.path.getsize(os.path.join(fixtures, n, f))
                        for n, f in (("small", "SMALL.DBF"), ("big", "BIG.DBF"))}
    text = report.render(results)
    with open(report_file, "w") as f:
        f.write(text)
    raw = os.path.join(os.path.dirname(os.path.abspath(report_file)), "bench-results.json")
    with open(raw, "w") as f:
        json.dump(results, f, indent=1, default=str)
    print(text)
    return 1 if results["errors"] else 0


if __name__ == "__main__":
    sys.exit(main())
