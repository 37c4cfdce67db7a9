#!/usr/bin/python3
"""Holds the listing's reading of header byte 29 to dbfread's, for all 256 values.

One small table per byte goes into a scratch folder; `tabscope --json` lists them all.
A byte dbfread knows must give its code page, named from the language driver; 00h is
the default cp437; the few drivers only GDAL knows give GDAL's; any other byte gives no
encoding, still from the language driver.

Usage: language_drivers.py TABSCOPE
"""
import codecs
import json
import os
import struct
import subprocess
import sys
import tempfile

from dbfread.codepages import codepages

# Drivers that GDAL knows and dbfread does not.
GDAL_ONLY = {0x6C: "cp863", 0x86: "cp737", 0x87: "cp852", 0x88: "cp857", 0xCC: "cp1257"}


def table(driver):
    """A dBASE III table of one C field and no records, with `driver` in byte 29."""
    header = struct.pack("<B3BIHH17xB2x", 0x03, 126, 12, 26, 0, 65, 11, driver)
    field = struct.pack("<11sc4xBB14x", b"NAME", b"C", 10, 0)
    return header + field + b"\r\x1a"


def expected(driver):
    if driver == 0:
        return "cp437", "default"
    if driver in GDAL_ONLY:
        return GDAL_ONLY[driver], "language driver"
    if driver in codepages:
        return codepages[driver][0], "language driver"
    return None, "language driver"


def same_code_page(a, b):
    if a is None or b is None:
        return a is b
    return codecs.lookup(a).name == codecs.lookup(b).name


def main():
    tabscope = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        for driver in range(256):
            with open(os.path.join(folder, "D%02X.DBF" % driver), "wb") as f:
                f.write(table(driver))
        run = subprocess.run([tabscope, "--json", folder], capture_output=True, check=True)
    listed = {os.path.basename(t["file"]): t for t in json.loads(run.stdout)["tables"]}
    faults = []
    for driver in range(256):
        t = listed["D%02X.DBF" % driver]
        want, source = expected(driver)
        got = (t["language_driver"], t["encoding"], t["encoding_from"])
        if t["language_driver"] != driver or not same_code_page(got[1], want) or got[2] != source:
            faults.append("driver %02Xh: got %s, dbfread says %s from %s" % (driver, got, want, source))
    print("\n".join(faults) or "256 driver bytes read as dbfread reads them")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
