"""Turns the measurements into the Markdown of RESULTS.md: one main table of every figure
beside its reference and its target, then the details behind it.

A comparison is a paired one: tabscope and what it is set against ran in the same round,
so each round gives one ratio; the table shows the median ratio and, in brackets, the
interquartile range of the ratios. A target is met when the whole range meets it,
missed when none of it does, and borderline otherwise."""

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


def quartiles(values):
    """(lower quartile, median, upper quartile) of `values`."""
    values = list(values)
    if len(values) < 2:
        return values[0], values[0], values[0]
    low, middle, high = statistics.quantiles(values, n=4, method="inclusive")
    return low, middle, high


def paired(ours, theirs):
    """The quartiles of the round-by-round ratios ours / theirs."""
    return quartiles(a / b for a, b in zip(ours, theirs))


def ratio_text(q, digits=3):
    low, middle, high = q
    return f"{middle:.{digits}f} ({low:.{digits}f}-{high:.{digits}f})"


def at_most(q, limit):
    """The verdict on "ratio <= limit" over the interquartile range `q`."""
    low, _middle, high = q
    if high <= limit:
        return "met"
    return "**missed**" if low > limit else "borderline"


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
    for key, name in TABLES:
        runs = sessions[key]
        label = f"{name} ({size_text(sizes[key])})"
        t.row("1", f"start to picker drawn, {label}", ms(med(x["picker_s"] for x in runs)),
              "", "", "", "")
        t.row("1", f"Enter to summary line drawn, {label}",
              ms(med(x["summary_s"] for x in runs)), "", "", "", "")
    big = [x["screen_s"] for x in sessions["big"]]
    small = [x["screen_s"] for x in sessions["small"]]
    # Only slower counts against the target: a 4 GiB table may well be as quick.
    q = paired(big, small)
    t.row("1", f"time to the structure screen (both parts), {size_text(sizes['big'])} "
          f"against {size_text(sizes['small'])}", ms(med(big)), ms(med(small)), ratio_text(q),
          "at most 10 % slower", at_most(q, 1.10))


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
        scratch = x.get("scratch")
        if scratch:
            t.row("1", f"the scratch table of {name}'s pass: opened by name, read calls",
                  f"{scratch['opens']} open, {scratch['calls']} read",
                  f"{scratch['bytes']} B read back", "", "1 open, 1 read",
                  verdict(scratch["opens"] == 1 and scratch["calls"] == 1))


def peer_runs(r, size):
    """name: (kind, the peer's runs on that table) for every peer but the references."""
    return {name: (entry["kind"], entry[size]) for name, entry in (r.get("peers") or {}).items()
            if entry["kind"] != "reference"}


def fastest_c_peer(runs, figure):
    """The C peer with the lowest median `figure` and its runs' figures, or (None, None)."""
    c_peers = {n: m for n, (kind, m) in runs.items() if kind == "C"}
    if not c_peers:
        return None, None
    fastest = min(c_peers, key=lambda n: med(c_peers[n][figure]))
    return fastest, c_peers[fastest][figure]


def cpu_rows(t, r):
    sessions = r.get("sessions")
    if not sessions or not r.get("peers"):
        return
    for key, name in TABLES:
        ours = [x["cpu_s"] for x in sessions[key]]
        runs = peer_runs(r, key)
        fastest, theirs = fastest_c_peer(runs, "cpu_s")
        if fastest:
            q = paired(ours, theirs)
            t.row("2", f"CPU of a whole session, {name}", ms(med(ours)),
                  f"{fastest} {ms(med(theirs))}", ratio_text(q, 2), "<= 1.5x fastest C peer",
                  at_most(q, 1.5))
        for peer, (kind, m) in runs.items():
            if kind in ("C", "floor"):  # the floor has targets of its own (floor_target_rows)
                continue
            q = paired(ours, m["cpu_s"])
            interpreted = kind == "interpreted"
            t.row("2", f"CPU of a whole session, {name}", ms(med(ours)),
                  f"{peer} {ms(med(m['cpu_s']))}", ratio_text(q),
                  "10x below" if interpreted else "(no target)",
                  at_most(q, 0.1) if interpreted else "")


def first_screen_rows(t, r):
    """Fork to the picker drawn, against the whole run of the C peer that prints the
    same structure fastest, round by round."""
    sessions = r.get("sessions")
    if not sessions or not r.get("peers"):
        return
    for key, name in TABLES:
        ours = [x["picker_s"] for x in sessions[key]]
        fastest, theirs = fastest_c_peer(peer_runs(r, key), "wall_s")
        if not fastest:
            continue
        q = paired(ours, theirs)
        t.row("2", f"fork to the first screen drawn, {name}", ms(med(ours)),
              f"{fastest}'s whole run {ms(med(theirs))}", ratio_text(q, 2), "<= 1.25x",
              at_most(q, 1.25))


def rss_rows(t, r):
    sessions = r.get("sessions")
    if not sessions or not r.get("peers"):
        return
    ours = [x["maxrss_kb"] for x in sessions["big"]]
    for peer, (kind, m) in peer_runs(r, "big").items():
        if kind != "C":
            continue
        q = paired(ours, m["maxrss_kb"])
        t.row("2, 6", "peak RSS over a whole session, BIG.DBF", mib(med(ours)),
              f"{peer} {mib(med(m['maxrss_kb']))}", ratio_text(q, 2), "<= 1.5x C peers",
              at_most(q, 1.5))


def floor_rows(t, r):
    """The session floor (bench/floor) against the same C peer as tabscope: how much of
    each target the least a program of these screens must do already takes."""
    floor = next((e for e in (r.get("peers") or {}).values() if e["kind"] == "floor"), None)
    if not floor or not r.get("sessions"):
        return
    for key, name in TABLES:
        runs = peer_runs(r, key)
        fastest, cpu = fastest_c_peer(runs, "cpu_s")
        _, wall = fastest_c_peer(runs, "wall_s")
        if not fastest:
            continue
        ours = floor[key]
        t.row("2", f"the session floor's CPU, {name}", ms(med(ours["cpu_s"])),
              f"{fastest} {ms(med(cpu))}", ratio_text(paired(ours["cpu_s"], cpu), 2),
              "(the floor of the 1.5x)", "")
        t.row("2", f"the session floor's fork to the first screen, {name}",
              ms(med(ours["picker_s"])), f"{fastest}'s whole run {ms(med(wall))}",
              ratio_text(paired(ours["picker_s"], wall), 2), "(the floor of the 1.25x)", "")
    for peer, (kind, m) in peer_runs(r, "big").items():
        if kind == "C":
            q = paired(floor["big"]["maxrss_kb"], m["maxrss_kb"])
            t.row("2, 6", "the session floor's peak RSS, BIG.DBF",
                  mib(med(floor["big"]["maxrss_kb"])), f"{peer} {mib(med(m['maxrss_kb']))}",
                  ratio_text(q, 2), "(the floor of the 1.5x)", "")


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


def render_cost_rows(t, r):
    costs = r.get("render_costs")
    if not costs:
        return
    first = costs["first screen"]
    t.row("4", "updates for the first screen (picker, 14 names)", str(first["updates"]),
          f"{first['writes']} writes with the terminal set-up, {first['bytes']} B", "",
          "1 write after the set-up", verdict(first["updates"] == 1 and first["writes"] <= 2))
    for what in ("Down key", "Down key on 80x24"):
        down = costs[what]
        t.row("4", f"bytes to the terminal: {what}, no scroll", f"{down['bytes']} B",
              f"{down['reset']} B of them an attribute reset at the end", "",
              "<= 72 B", verdict(down["bytes"] <= 72))


def crowd_rows(t, r):
    crowds = r.get("crowds")
    if not crowds:
        return
    for label, x in crowds.items():
        q = paired(x["tabscope_s"], x["find_s"])
        t.row("5", f"100 000 files, {label}: start to picker drawn", ms(med(x["tabscope_s"])),
              f"find {ms(med(x['find_s']))}", ratio_text(q, 2), "<= 1.5x find", at_most(q, 1.5))


def callgrind_rows(t, r):
    counts = r.get("callgrind")
    if not counts:
        return
    t.row("", "instructions over a whole session (callgrind), BIG.DBF",
          f"{counts['big']:,}", f"SMALL.DBF {counts['small']:,}",
          f"{counts['big'] / counts['small']:.4f}", "", "")
    floor = counts.get("floor")
    if floor:
        for key, name in TABLES:
            t.row("", f"instructions over a whole session (callgrind), {name}",
                  f"{counts[key]:,}", f"the session floor {floor[key]:,}",
                  f"{counts[key] / floor[key]:.2f}", "", "")


def session_order_rows(t, r):
    order = r.get("session_order")
    if not order:
        return
    # A few of the listed functions are inlined in some builds; most must be there.
    t.row("6", "functions of cmake/session_order.txt in the binary", str(order["found"]),
          f"of {order['listed']} listed", f"{order['found'] / order['listed']:.3f}",
          ">= 0.95 (else `make session-order`)", verdict(order["found"] >= 0.95 * order["listed"]))


# The targets against the session floor (bench/floor): what a program with the same
# libraries must cost, set against tabscope round by round.
FLOOR_TARGETS = (("cpu_s", "CPU of a whole session", 1.10),
                 ("picker_s", "fork to the first screen drawn", 1.05))


def floor_target_rows(t, r):
    floor = next((e for e in (r.get("peers") or {}).values() if e["kind"] == "floor"), None)
    sessions = r.get("sessions")
    if not floor or not sessions:
        return
    for key, name in TABLES:
        for figure, what, limit in FLOOR_TARGETS:
            ours = [x[figure] for x in sessions[key]]
            q = paired(ours, floor[key][figure])
            t.row("2", f"{what}, {name}", ms(med(ours)),
                  f"the session floor {ms(med(floor[key][figure]))}", ratio_text(q, 2),
                  f"<= {limit:.2f}x the floor", at_most(q, limit))
    ours = [x["maxrss_kb"] for x in sessions["big"]]
    q = paired(ours, floor["big"]["maxrss_kb"])
    t.row("2, 6", "peak RSS over a whole session, BIG.DBF", mib(med(ours)),
          f"the session floor {mib(med(floor['big']['maxrss_kb']))}", ratio_text(q, 2),
          "<= 1.05x the floor", at_most(q, 1.05))


def main_table(r):
    t = Table("#", "measure", "tabscope", "compared with", "ratio (interquartile range)",
              "target", "result")
    for rows in (session_rows, read_rows, cpu_rows, first_screen_rows, rss_rows, floor_rows,
                 floor_target_rows, session_order_rows,
                 idle_rows, terminal_rows,
                 render_cost_rows, crowd_rows, callgrind_rows):
        rows(t, r)
    return t.text()


def peers_table(r):
    t = Table("tool", "table", "wall", "CPU", "peak RSS", "bytes read from the table")
    sessions = r.get("sessions") or {}
    reads = r.get("reads") or {}
    peer_reads = r.get("peer_reads") or {}
    for key, name in TABLES:
        if key in sessions:
            runs = sessions[key]
            got = reads.get(key, {}).get("bytes", "?")
            t.row("tabscope (whole session)", name, ms(med(x["screen_s"] for x in runs)),
                  ms(med(x["cpu_s"] for x in runs)), mib(med(x["maxrss_kb"] for x in runs)), got)
        for peer, entry in (r.get("peers") or {}).items():
            if entry["kind"] in ("reference", "floor"):  # the floor is in the main table
                continue
            m = entry[key]
            got = peer_reads.get(peer, {}).get(key, {}).get("bytes", "?")
            t.row(peer, name, ms(med(m["wall_s"])), ms(med(m["cpu_s"])),
                  mib(med(m["maxrss_kb"])), got)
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
        f"tabscope built by `make bench` (Release, -O2). tabscope and its peers ran in turn, "
        f"{r['runs']} rounds of each on each table (every other round in reverse order); "
        "every figure is the median of those runs unless it is a count, and every ratio "
        "the median of the ratios of the same round, with their interquartile range. "
        "A target is met when the whole range meets it, missed when none of it does, "
        "borderline otherwise. Times are taken from outside the process through a "
        "pseudo-terminal of 80 x 25 (TERM=xterm-256color, UTF-8), from the fork of the "
        "launcher that starts the program; a screen counts as drawn when its last byte has "
        "arrived and the program blocks for a key. CPU and peak RSS come from wait4, as "
        "GNU time reports them, to the microsecond.",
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
