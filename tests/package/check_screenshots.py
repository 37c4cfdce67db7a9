#!/usr/bin/env python3
"""Checks the pictures that tools/screenshots draws.

Usage: check_screenshots.py TOOL COMMITTED_DIR

Every scene must be an 80 x 25 cell SVG whose glyphs sit on whole cells and whose text
shows what the scene is about. The pictures committed in docs/img must be the ones the
code draws now. The list of the picker follows the directory order of the scratch
folder, which differs between file systems, so there only the rows around the list and
the set of names in it are compared.
"""
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

NS = {"svg": "http://www.w3.org/2000/svg"}
CELL_W, CELL_H, COLS, ROWS = 9, 18, 80, 25
LIST_ROWS = range(6, 20)

SCENES = {
    "picker.svg": [" Database Directory", "Cursor up/down, CR to select, ESC to exit",
                   "Please wait..."],
    "one-column.svg": ["STRUCTURE FOR:", "FLD FIELDNAME TYP LEN DEC"],
    "three-columns.svg": ["FLD FIELDNAME TYP LEN DEC  FLD FIELDNAME TYP LEN DEC",
                          "Press any key to continue.."],
    "error-report.svg": ["proc:", "QUIT? (Q/A/I) "],
}


def grid(path):
    """The 25 rows of 80 characters that the SVG shows."""
    root = ET.parse(path).getroot()
    assert root.get("width") == str(COLS * CELL_W), f"{path}: width"
    assert root.get("height") == str(ROWS * CELL_H), f"{path}: height"
    rows = [[" "] * COLS for _ in range(ROWS)]
    for text in root.iter(f"{{{NS['svg']}}}text"):
        row = (int(text.get("y")) - 14) // CELL_H
        assert 0 <= row < ROWS, f"{path}: text outside the screen"
        for span in text.findall("svg:tspan", NS):
            xs = [int(x) for x in span.get("x").split()]
            chars = span.text or ""
            assert len(xs) == len(chars), f"{path}: a glyph without its own cell"
            for x, ch in zip(xs, chars):
                assert x % CELL_W == 0 and 0 <= x // CELL_W < COLS, f"{path}: x={x}"
                rows[row][x // CELL_W] = ch
    return ["".join(r) for r in rows]


def names_in_list(rows):
    return sorted(rows[r][31:50].strip() for r in LIST_ROWS if rows[r][31:50].strip())


def main():
    tool, committed = sys.argv[1], Path(sys.argv[2])
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([tool, out], check=True)
        return check(Path(out), committed)


def check(drawn, committed):
    failures = []
    found = sorted(p.name for p in drawn.glob("*.svg"))
    if found != sorted(SCENES):
        failures.append(f"scenes drawn: {found}, expected {sorted(SCENES)}")
    for name, needed in SCENES.items():
        new_path, old_path = drawn / name, committed / name
        if not new_path.exists():
            continue
        rows = grid(new_path)
        screen = "\n".join(rows)
        for text in needed:
            if text not in screen:
                failures.append(f"{name}: no '{text}' on the screen:\n{screen}")
        if not old_path.exists():
            failures.append(f"{name}: not in {committed}; run make screenshots")
        elif name == "picker.svg":
            old_rows = grid(old_path)
            outside = [r for r in range(ROWS) if r not in LIST_ROWS]
            if [rows[r] for r in outside] != [old_rows[r] for r in outside] or \
                    names_in_list(rows) != names_in_list(old_rows):
                failures.append(f"{name}: differs from {old_path}; run make screenshots")
        elif new_path.read_bytes() != old_path.read_bytes():
            failures.append(f"{name}: differs from {old_path}; run make screenshots")
    for f in failures:
        print("FAIL:", f)
    if failures:
        return 1
    print(f"{len(SCENES)} pictures drawn and up to date")
    return 0


if __name__ == "__main__":
    sys.exit(main())
