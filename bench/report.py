"""Turns the measurements into the Markdown of bench/RESULTS.md: one main table of every
figure beside its reference and its target, then the details behind it."""

import statistics

# A run's numbers in the main table: the 40-field table small and as a 4 GiB sparse file.
TABLES = (("small", "SMALL.DBF"), ("big", "BIG.DBF"))


def ms(seconds):
    return f"{seconds * 1000:.2f} ms"


def mib(kb):
    return f"{kb / 1024:.2f} MiB"


def size_text(n):
    if n >= 1 << 30:
        return f"{n / (1 << 30):.1f} GiB"
    return f"{n / 1024:.1f} KiB" if n >= 1024 else f"{n} B"


def verdict(ok):
    return "met" if ok else "**missed**"


def med(values):
    return statistics.median(values)


class Table:
    def __init__(self, *heads):
        self.lines = ["| " + " | ".join(heads) + " |", "|" + "---|" * len(heads)]

    def row(self, *cells):
        self.lines.append("| " + " | ".join(str(c) for c in cells) + " |")

    def text(self):
        return "\n".join(self.lines)


def session_rows(t, r):
    sessions, sizes = r.get("sessions"), r["sizes"]
    if not sessions:
        return
    screen = {}
    for key, name in TABLES:
        runs = sessions[key]
        label = f"{name} ({size_text(sizes[key])})"
        t.row("1", f"start to picker drawn, {label}", ms(med(x["picker_s"] for x in runs)),
              "", "", "", "")
        t.row("1", f"Enter to summary line drawn, {label}",
              ms(med(x["summary_s"] for x in runs)), "", "", "", "")
        screen[key] = med(x["screen_s"] for x in runs)
    ratio = screen["big"] / screen["small"]
    t.row("1", "time to the structure screen (both parts), 4 GiB against 1.8 KiB",
          ms(screen["big"]), ms(screen["small"]), f"{ratio:.3f}", "within 10 %",
          verdict(abs(ratio - 1) <= 0.10))


def read_rows(t, r):
    reads = r.get("reads")
    if not reads:
        return
    for key, name in TABLES:
        x = reads[key]
        how = f"{x['bytes']} B in {x['calls']} reads" + (", mapped" if x["mapped"] else "")
        limit = x["header"] + 1
        t.row("1", f"bytes read from {name}", how, f"header {x['header']} B",
              f"{x['bytes'] / x['header']:.3f}", "<= header + 1 (version probe)",
              verdict(x["bytes"] <= limit and not x["mapped"]))


def peer_medians(r, size):
    out = {}
    for name, entry in (r.get("peers") or {}).items():
        m = entry[size]
        out[name] = (entry["kind"], med(m["cpu_s"]), med(m["maxrss_kb"]), med(m["wall_s"]))
    return out


def cpu_rows(t, r):
    sessions = r.get("sessions")
    if not sessions or not r.get("peers"):
        return
    for key, name in TABLES:
        ours = med(x["cpu_s"] for x in sessions[key])
        medians = peer_medians(r, key)
        c_peers = {n: v for n, v in medians.items() if v[0] == "C"}
        fastest = min(c_peers, key=lambda n: c_peers[n][1])
        best = c_peers[fastest][1]
        t.row("2", f"CPU of a whole session, {name}", ms(ours), f"{fastest} {ms(best)}",
              f"{ours / best:.2f}", "<= fastest C peer", verdict(ours <= best))
        for peer, (kind, cpu, _rss, _wall) in medians.items():
            if kind in ("C", "reference"):
                continue
            target = "10x below" if kind == "interpreted" else "(no target)"
            ok = verdict(ours * 10 <= cpu) if kind == "interpreted" else ""
            t.row("2", f"CPU of a whole session, {name}", ms(ours), f"{peer} {ms(cpu)}",
                  f"{ours / cpu:.3f}", target, ok)


def rss_rows(t, r):
    sessions = r.get("sessions")
    if not sessions or not r.get("peers"):
        return
    ours = max(med(x["maxrss_kb"] for x in sessions[key]) for key, _ in TABLES)
    for peer, (kind, _cpu, rss, _wall) in peer_medians(r, "big").items():
        if kind != "C":
            continue
        t.row("2, 6", "peak RSS over a whole session", mib(ours), f"{peer} {mib(rss)}",
              f"{ours / rss:.2f}", "<= 1.5x C peers", verdict(ours <= 1.5 * rss))


def idle_rows(t, r):
    idle = r.get("idle")
    if not idle:
        return
    for where, x in idle.items():
        t.row("3", f"CPU over {r['idle_seconds']:g} s waiting at the {where}",
              f"{x['cpu_ms']:.3f} ms", f"{x['switches']} wake-ups, {x['ticks']} ticks", "",
              "< 10 ms", verdict(x["cpu_ms"] < 10))


def terminal_rows(t, r):
    out = r.get("terminal_bytes")
    if not out:
        return
    for what, (n, calls) in out.items():
        is_down = what.startswith("Down")
        t.row("4", f"bytes to the terminal: {what}", f"{n} B", f"in {calls} write{'s' if calls != 1 else ''}", "",
              "< 200 B" if is_down else "", verdict(n < 200) if is_down else "")


def crowd_rows(t, r):
    crowds = r.get("crowds")
    if not crowds:
        return
    for label, x in crowds.items():
        ratio = x["tabscope_s"] / x["find_s"]
        t.row("5", f"100 000 files, {label}: start to picker drawn", ms(x["tabscope_s"]),
              f"find {ms(x['find_s'])}", f"{ratio:.2f}", "<= 1.5x find", verdict(ratio <= 1.5))


def callgrind_rows(t, r):
    counts = r.get("callgrind")
    if not counts:
        return
    t.row("", "instructions over a whole session (callgrind), BIG.DBF",
          f"{counts['big']:,}", f"SMALL.DBF {counts['small']:,}",
          f"{counts['big'] / counts['small']:.4f}", "", "")


def main_table(r):
    t = Table("#", "measure", "tabscope", "compared with", "ratio", "target", "result")
    for rows in (session_rows, read_rows, cpu_rows, rss_rows, idle_rows, terminal_rows,
                 crowd_rows, callgrind_rows):
        rows(t, r)
    return t.text()


def peers_table(r):
    t = Table("tool", "table", "wall", "CPU", "peak RSS", "bytes read from the table")
    sessions = r.get("sessions") or {}
    reads = r.get("reads") or {}
    for key, name in TABLES:
        if key in sessions:
            runs = sessions[key]
            got = reads.get(key, {}).get("bytes", "?")
            t.row("tabscope (whole session)", name, ms(med(x["screen_s"] for x in runs)),
                  ms(med(x["cpu_s"] for x in runs)), mib(med(x["maxrss_kb"] for x in runs)), got)
        for peer, entry in (r.get("peers") or {}).items():
            if entry["kind"] == "reference":
                continue
            m = entry[key]
            t.row(peer, name, ms(med(m["wall_s"])), ms(med(m["cpu_s"])),
                  mib(med(m["maxrss_kb"])), m["reads"]["bytes"])
    for peer, entry in (r.get("peers") or {}).items():
        if entry["kind"] == "reference":
            m = entry["small"]
            t.row(peer, "none", ms(med(m["wall_s"])), ms(med(m["cpu_s"])),
                  mib(med(m["maxrss_kb"])), "")
    return t.text()


def micro_table(r):
    t = Table("benchmark", "time per iteration", "CPU per iteration", "note")
    for b in r.get("micro") or []:
        unit = b.get("time_unit", "ns")
        note = ""
        if "items_per_second" in b:
            note = f"{b['items_per_second'] / 1e6:.1f} M items/s"
        elif "bytes_per_second" in b:
            note = f"{b['bytes_per_second'] / 1e6:.0f} MB/s"
        name = b["run_name"] if "run_name" in b else b["name"]
        t.row(name, f"{b['real_time']:.0f} {unit}", f"{b['cpu_time']:.0f} {unit}", note)
    return t.text()


def floors_text(r):
    """What the process start alone costs, beside the session: the part of the CPU and
    RSS figures that no code after main() can change."""
    sessions, all_peers = r.get("sessions"), r.get("peers") or {}
    floor = all_peers.get("/bin/true (any process)")
    start = all_peers.get("tabscope --version (no terminal)")
    if not sessions or not floor or not start:
        return ""
    cpu = med(x["cpu_s"] for x in sessions["small"])
    rss = med(x["maxrss_kb"] for x in sessions["small"])
    return (
        f"Starting any process costs {ms(med(floor['small']['cpu_s']))} of CPU and "
        f"{mib(med(floor['small']['maxrss_kb']))} here; starting tabscope with its shared "
        f"libraries and leaving at once (`--version`) costs "
        f"{ms(med(start['small']['cpu_s']))} and {mib(med(start['small']['maxrss_kb']))}, "
        f"so {med(start['small']['cpu_s']) / cpu:.0%} of the session's CPU "
        f"({ms(cpu)}) and {med(start['small']['maxrss_kb']) / rss:.0%} of its peak RSS "
        f"({mib(rss)}) are spent before main() has done anything.")


def render(r):
    m = r["machine"]
    parts = [
        "# tabscope performance",
        "",
        f"Measured {m['date']} on {m['cores']} cores ({m['cpu']}), Linux {m['kernel']}. "
        f"tabscope built by `make bench` (Release, -O2); every figure is the median of "
        f"{r['runs']} runs unless it is a count. Times are taken from outside the process "
        "through a pseudo-terminal of 80 x 25 (TERM=xterm-256color, UTF-8); a screen "
        "counts as drawn when its last byte has arrived and the program blocks for a key. "
        "CPU and peak RSS come from wait4, as GNU time reports them, to the microsecond.",
        "",
        main_table(r),
        "",
        floors_text(r),
        "",
        "## The peers, on the same two files",
        "",
        peers_table(r),
        "",
        "## Hot paths (Google Benchmark, median of 5 repetitions)",
        "",
        micro_table(r),
    ]
    if r["errors"]:
        parts += ["", "## Steps that failed", ""] + [f"- {e}" for e in r["errors"]]
    return "\n".join(parts) + "\n"
