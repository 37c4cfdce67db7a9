"""What drawing costs on the terminal, apart: how many updates (writes that carry cells)
the first screen takes, and what one Down key in the picker sends, and how much of that
is an attribute reset at its end (which remembered attributes make needless)."""

import os
import re

from pty_session import PtySession, visible_text
from scenarios import PICKER_TITLE

# One write call in an `strace -y -e write -xx` log: its descriptor's path and its bytes.
WRITE_LINE = re.compile(rb'^\d+\s+write\(\d+<([^>]*)>, "((?:[^"\\]|\\.)*)"', re.M)
# Select Graphic Rendition and character-set sequences, as sent after the last cell.
TRAILING_ATTRIBUTES = re.compile(rb"(?:\x1b\[[0-9;]*m|\x1b\([0B])+$")


def unescape(text):
    return re.sub(rb"\\x([0-9a-f]{2})", lambda m: bytes([int(m.group(1), 16)]), text)


def first_screen_writes(tabscope, fixtures, work):
    """The writes to the terminal until the picker over 14 names waits: all of them, and
    those that carry visible cells (the updates)."""
    log = os.path.join(work, "strace-writes.log")
    wrapper = ("strace", "-f", "-qq", "-y", "-xx", "-s", "65536", "-e", "trace=write", "-o", log,
               "--")
    s = tabscope.start(os.path.join(fixtures, "twenty"), wrapper)
    try:
        s.wait_idle(expect=PICKER_TITLE)
    finally:
        s.kill()
    with open(log, "rb") as f:
        # The terminal, through standard output or a descriptor of its own.
        writes = [unescape(data) for path, data in WRITE_LINE.findall(f.read())
                  if unescape(path).startswith((b"/dev/pts/", b"/dev/tty"))]
    # The exit's own writes (after the kill) carry no cells and are left out.
    updates = [w for w in writes if visible_text(w).strip()]
    last_update = writes.index(updates[-1]) if updates else -1
    return {"writes": last_update + 1, "updates": len(updates),
            "bytes": sum(len(w) for w in writes[:last_update + 1])}


def down_key(tabscope, fixtures, rows=25):
    """The bytes one Down key sends (the bar moves one row, no scrolling) and how many of
    them are the attribute reset at the end of the update."""
    s = PtySession([tabscope.spawn, tabscope.report, tabscope.binary],
                   os.path.join(fixtures, "twenty"), tabscope.env, rows=rows)
    try:
        s.wait_idle(expect=PICKER_TITLE)
        mark = len(s.out)
        s.send(tabscope.down)
        s.wait_idle(since=mark)
        sent = bytes(s.out[mark:])
    finally:
        s.kill()
    reset = TRAILING_ATTRIBUTES.search(sent)
    return {"bytes": len(sent), "reset": len(reset.group(0)) if reset else 0}


def render_costs(tabscope, fixtures, work):
    return {"first screen": first_screen_writes(tabscope, fixtures, work),
            "Down key": down_key(tabscope, fixtures),
            "Down key on 80x24": down_key(tabscope, fixtures, rows=24)}
