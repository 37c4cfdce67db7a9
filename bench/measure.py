"""Runs every measurement of `make bench` and writes the results as one Markdown report.

usage: measure.py BUILD_DIR FIXTURES_DIR REPORT_FILE
Environment: BENCH_RUNS (repeated runs per median, default 31), BENCH_IDLE_SECONDS
(length of the idle waits, default 10)."""

import datetime
import glob
import json
import os
import platform
import statistics
import subprocess
import sys
import tempfile
import traceback

import peers
import report
import scenarios


def median_of(samples, key):
    return statistics.median(s[key] for s in samples)


def run_sessions(tabscope, fixtures, runs):
    """Structure sessions on both tables, interleaved so that drift hits both alike."""
    samples = {"small": [], "big": []}
    for _ in range(runs):
        for name in samples:
            samples[name].append(scenarios.structure_session(tabscope, os.path.join(fixtures, name)))
    return samples


def run_peers(spawn, tabscope_binary, fixtures, runs, work):
    tables = {"small": os.path.join(fixtures, "small", "SMALL.DBF"),
              "big": os.path.join(fixtures, "big", "BIG.DBF")}
    results = {}
    for name, kind, command in peers.PEERS + peers.references(tabscope_binary):
        entry = {"kind": kind}
        for size, table in tables.items():
            entry[size] = peers.measure(spawn, command(table), runs, work)
            entry[size]["reads"] = {"bytes": ""} if kind == "reference" else \
                peers.traced_bytes(command(table), table, work, name.split()[0])
        results[name] = entry
    return results


def run_crowds(tabscope, fixtures, runs, work):
    folders = {"no table": ("crowd0", scenarios.NO_MATCH),
               "98 tables": ("crowd98", scenarios.PICKER_TITLE)}
    results = {}
    for label, (folder, expect) in folders.items():
        path = os.path.join(fixtures, folder)
        scenarios.find_tables(tabscope.spawn, path, work)  # the directory into the cache
        tab = [scenarios.crowd_picker(tabscope, path, expect) for _ in range(runs)]
        found = [scenarios.find_tables(tabscope.spawn, path, work) for _ in range(runs)]
        results[label] = {"tabscope_s": statistics.median(tab), "find_s": statistics.median(found)}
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


def steps(build, fixtures, runs, idle_seconds, work):
    spawn = os.path.join(build, "bench", "bench_spawn")
    tabscope = scenarios.Tabscope(os.path.join(build, "tabscope"), spawn, work)
    folder = {name: os.path.join(fixtures, name) for name in ("small", "big")}
    return [
        ("sessions", lambda: run_sessions(tabscope, fixtures, runs)),
        ("reads", lambda: {n: scenarios.traced_reads(tabscope, os.path.join(folder[n], f), work)
                           for n, f in (("small", "SMALL.DBF"), ("big", "BIG.DBF"))}),
        ("peers", lambda: run_peers(spawn, tabscope.binary, fixtures, runs, work)),
        ("idle", lambda: scenarios.idle_cpu(tabscope, fixtures, idle_seconds)),
        ("terminal_bytes", lambda: scenarios.terminal_bytes(tabscope, fixtures)),
        ("crowds", lambda: run_crowds(tabscope, fixtures, runs, work)),
        ("callgrind", lambda: {n: scenarios.instruction_count(tabscope, folder[n], work, n)
                               for n in folder}),
        ("micro", lambda: run_micro(build, work)),
    ]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    build, fixtures, report_file = sys.argv[1:]
    runs = int(os.environ.get("BENCH_RUNS", "31"))
    idle_seconds = float(os.environ.get("BENCH_IDLE_SECONDS", "10"))
    results = {"machine": machine(), "runs": runs, "idle_seconds": idle_seconds, "errors": []}
    missing = peers.missing_peers()
    if missing:
        results["errors"].append(f"peers not installed: {', '.join(missing)}")
    for path in remove_stray_scratch(fixtures):
        print(f"bench: removed a stray scratch table {path}", file=sys.stderr)
    with tempfile.TemporaryDirectory(prefix="tabscope-bench-") as work:
        for name, step in steps(build, fixtures, runs, idle_seconds, work):
            print(f"bench: {name} ...", file=sys.stderr, flush=True)
            try:
                results[name] = step()
            except Exception as e:  # one failed step must not lose the others' figures
                traceback.print_exc()
                results["errors"].append(f"{name}: {e}")
    results["sizes"] = {n: os.path.getsize(os.path.join(fixtures, n, f))
                        for n, f in (("small", "SMALL.DBF"), ("big", "BIG.DBF"))}
    text = report.render(results)
    with open(report_file, "w") as f:
        f.write(text)
    raw = os.path.join(os.path.dirname(os.path.abspath(fixtures)), "bench-results.json")
    with open(raw, "w") as f:
        json.dump(results, f, indent=1, default=str)
    print(text)
    return 1 if results["errors"] else 0


if __name__ == "__main__":
    sys.exit(main())
