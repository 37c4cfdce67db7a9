#!/usr/bin/python3
"""The records of the real tables of the corpus, through the real binary, against what
dbfread reads of the same files.

Usage: records_oracle.py TABSCOPE TABLES SCHEMA

For each table of TABLES (each content once), `tabscope --records --deleted` writes every
record; every line must be valid by the records' JSON Schema SCHEMA. dbfread reads the
same table in the encoding the listing finds (char_decode_errors='replace', its raw=False
types), and every record it reads must hold the values tabscope writes: numbers equal as
numbers, dates and times as ISO text, text and memo text equal, binary memos equal to
the base64 tabscope writes. Where the two differ, the difference is pinned in DIFFERENT
below with what the bytes say, and tabscope is the one that is right.
"""
import base64
import csv
import io
import shutil
import datetime
import decimal
import json
import math
import os
import subprocess
import sys

import dbfread

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from oracle import Oracle, corpus_folders, expected_encoding  # noqa: E402

# Where a peer reads otherwise, what the bytes say: (table, None) where dbfread stops at a
# record it cannot read, (table, 'ogr2ogr') for ogr2ogr's values of a table.
NUL_PADDED = ('its N fields are padded with 00h bytes after the digits, which dbfread does '
              'not strip (it stops); tabscope writes the digits')
ROUNDED = ('the N fields hold more digits than their decimals (1.111049E-01 in a field of 3 '
           'decimals); ogr2ogr rounds them to the decimals, tabscope keeps them as stored')
DIFFERENT = {
    ('lazarus-src-2.2/usr/lib/lazarus/2.2.6/examples/database/dblookup/data/lookerup.dbf',
     None): NUL_PADDED,
    ('lazarus-src-2.2/usr/lib/lazarus/2.2.6/examples/database/dblookup/data/months.dbf',
     None): NUL_PADDED,
    ('libncarg-data/usr/share/ncarg/data/shp/states.dbf', None): NUL_PADDED,
    ('python3-libpysal/usr/lib/python3/dist-packages/libpysal/examples/mexico/mexicojoin.dbf',
     None): NUL_PADDED,
    # The header's offsets do not match the records: every N field holds part of its
    # neighbours ('0          75510.469'). dbfread stops, ogr2ogr writes 0.0000; tabscope
    # writes the bytes as stored and names a number problem for each. Its C fields begin
    # with a blank, which ogr2ogr strips and tabscope keeps.
    ('libterralib-doc/usr/share/doc/libterralib-dev/examples/data/Mapa_Distritos_SP.dbf',
     None): 'dbfread cannot read its shifted N fields',
    ('libterralib-doc/usr/share/doc/libterralib-dev/examples/data/Mapa_Distritos_SP.dbf',
     'ogr2ogr'): 'ogr2ogr turns the shifted N fields into 0 and strips leading blanks',
    # Its .cpg names ISO-8859-10, where F4h is U+00F4: "Côte d'Ivoire", as tabscope reads it.
    ('python3-geopandas/usr/lib/python3/dist-packages/geopandas/datasets/naturalearth_lowres/'
     'naturalearth_lowres.dbf', 'ogr2ogr'): 'ogr2ogr does not decode ISO-8859-10',
    ('r-cran-maptools/usr/lib/R/site-library/maptools/shapes/co37_d90.dbf', 'ogr2ogr'): ROUNDED,
    ('r-cran-maptools/usr/lib/R/site-library/maptools/shapes/co45_d90.dbf', 'ogr2ogr'): ROUNDED,
    ('r-cran-maptools/usr/lib/R/site-library/maptools/shapes/co51_d90.dbf', 'ogr2ogr'): ROUNDED,
    ('r-cran-maptools/usr/lib/R/site-library/maptools/shapes/fylk-val.dbf', 'ogr2ogr'): ROUNDED,
    ('r-cran-rgooglemaps/usr/lib/R/site-library/RgoogleMaps/shapes/bg11_d00.dbf', 'ogr2ogr'):
        ROUNDED,
}


def number(v):
    return decimal.Decimal(str(v))


def same_value(ours, theirs):
    if theirs is None or ours is None:
        return theirs is None and ours is None
    if isinstance(theirs, bool) or isinstance(ours, bool):
        return ours is theirs
    if isinstance(theirs, (int, float, decimal.Decimal)):
        if isinstance(ours, str):
            return False
        if isinstance(theirs, float) and (math.isnan(theirs) or math.isinf(theirs)):
            return False
        a, b = number(ours), number(theirs)
        return a == b or math.isclose(float(a), float(b), rel_tol=1e-12, abs_tol=1e-300)
    if isinstance(theirs, datetime.datetime):
        text = theirs.isoformat(timespec='milliseconds')
        return ours in (text, text.removesuffix('.000'))
    if isinstance(theirs, datetime.date):
        return ours == theirs.isoformat()
    if isinstance(theirs, (bytes, bytearray)):
        try:
            return base64.b64decode(ours, validate=True) == bytes(theirs)
        except (ValueError, TypeError):
            return False
    return ours == theirs


def same_text(ours, theirs, kind):
    """A CSV cell of tabscope's and of ogr2ogr's: GDAL writes dates as YYYY/MM/DD, logicals
    as T and F, and numbers in a form of its own."""
    if ours == theirs:
        return True
    if kind == 'D':
        return ours == theirs.replace('/', '-')
    if kind == 'L':
        return {'true': 'T', 'false': 'F'}.get(ours, '') == theirs
    if kind in 'NF' and ours and theirs:
        try:
            return same_value(decimal.Decimal(ours), float(theirs))
        except (ValueError, decimal.InvalidOperation):
            return False
    return False


def dbfread_numbers(path, header_length, record_length, count, flag):
    """The numbers (from 1) of the records dbfread yields with `flag`, as it walks the file:
    it reads a record it yields field by field and skips one it does not by the record
    length; it stops at a 1Ah or at the end of the file, whatever the header counts.
    Records past the count, or read at another place than the record length puts them,
    are not compared (None)."""
    with open(path, 'rb') as f:
        data = f.read()
    numbers, at, n = [], header_length, 0
    while at < len(data) and data[at] != 0x1A:
        n += 1
        if data[at:at + 1] == flag:
            placed = at == header_length + (n - 1) * record_length
            numbers.append(n if placed and n <= count else None)
            at += 1 + yielded_length[0]
        else:
            at += record_length
    return numbers


yielded_length = [0]


class RecordsOracle(Oracle):
    def __init__(self, binary, schema):
        super().__init__(binary, schema)
        self.differences = {}

    def ours(self, folder, name):
        done = subprocess.run([self.binary, '--records', '--deleted', name], cwd=folder,
                              stdin=subprocess.DEVNULL, capture_output=True)
        records = {}
        for line in done.stdout.decode('utf-8').splitlines():
            obj = json.loads(line)
            for error in self.validator.iter_errors(obj):
                self.fault(os.path.join(folder, name), 'schema: %s' % error.message)
                break
            records[obj['_record']] = obj
        return done.returncode, records

    def table(self, folder, name, rel):
        path = os.path.join(folder, name)
        with open(path, 'rb') as f:
            head = f.read(32)
        if len(head) < 32:
            return
        encoding, _ = expected_encoding(folder, name, head[29])
        try:
            t = dbfread.DBF(path, encoding=encoding or 'cp437', char_decode_errors='replace',
                            ignore_missing_memofile=True, recfactory=list)
        except Exception:  # dbfread refuses the table: nothing to compare
            self.counts['not read by dbfread'] += 1
            return
        code, ours = self.ours(folder, name)
        if code not in (0, 1):
            self.fault(path, 'exit status %d' % code)
        self.counts['tables'] += 1
        yielded_length[0] = sum(f.length for f in t.fields)
        count = t.header.numrecords
        for flag, records in ((b' ', t), (b'*', t.deleted)):
            numbers = dbfread_numbers(path, t.header.headerlen, t.header.recordlen, count, flag)
            self.compare(rel, path, t, numbers, iter(records), ours)
        if shutil.which('ogr2ogr'):
            self.against_ogr(folder, name, rel, encoding)

    def compare(self, rel, path, t, numbers, records, ours):
        for n in numbers:
            try:
                theirs = next(records)
            except StopIteration:
                return
            except Exception as e:  # dbfread stops at a value it cannot read
                self.counts['records dbfread cannot read'] += 1
                self.note(rel, None, 'dbfread: %s' % e, n)
                return
            if n is None:
                continue
            if n not in ours:
                self.fault(path, 'record %d: dbfread reads it, tabscope writes none' % n)
                continue
            self.counts['records'] += 1
            mine = [v for k, v in ours[n].items() if k not in ('_record', '_deleted')]
            values = [(f, v) for f, (_, v) in zip(t.fields, theirs) if f.type != '0']
            for (field, value), got in zip(values, mine):
                if not same_value(got, value):
                    self.note(rel, field.name, '%r, dbfread %r' % (got, value), n)

    def against_ogr(self, folder, name, rel, encoding):
        """ogr2ogr's CSV of the live records, where GDAL reads the table: the C, N, F, D and
        L values (GDAL reads no memo) held to tabscope's --csv."""
        path = os.path.join(folder, name)
        env = dict(os.environ, CPL_LOG='/dev/null')
        theirs = subprocess.run(['ogr2ogr', '-f', 'CSV', '/vsistdout/', path, '-oo',
                                 'ENCODING=' + (encoding or 'cp437')], stdin=subprocess.DEVNULL,
                                capture_output=True, env=env)
        if theirs.returncode != 0 or not theirs.stdout:
            return
        ours = subprocess.run([self.binary, '--csv', name], cwd=folder, stdin=subprocess.DEVNULL,
                              capture_output=True)
        a = list(csv.reader(io.StringIO(ours.stdout.decode('utf-8'), newline='')))
        b = list(csv.reader(io.StringIO(theirs.stdout.decode('utf-8', 'replace'), newline='')))
        if not a or not b:
            return
        t = dbfread.DBF(path, encoding=encoding or 'cp437', ignore_missing_memofile=True,
                        char_decode_errors='replace', load=False)
        types = [f.type for f in t.fields if f.type != '0']
        if len(a[0]) != len(types) or len(b[0]) != len(types):
            return  # GDAL left a field out or split one: its columns do not line up
        self.counts['tables compared with ogr2ogr'] += 1
        if len(a) != len(b):
            self.note(rel, None, 'ogr2ogr: %d rows, tabscope %d' % (len(b), len(a)), 0)
        for n, (ra, rb) in enumerate(zip(a[1:], b[1:]), 1):
            self.counts['rows compared with ogr2ogr'] += 1
            for c, (x, y, kind) in enumerate(zip(ra, rb, types)):
                if kind in 'CNFDL' and not same_text(x, y, kind):
                    self.note(rel, 'ogr2ogr ' + a[0][c], '%r, ogr2ogr %r' % (x, y), n)

    def note(self, rel, field, what, n):
        key = (rel, 'ogr2ogr' if field and field.startswith('ogr2ogr') else field)
        if key in DIFFERENT:
            self.differences[key] = self.differences.get(key, 0) + 1
            return
        self.fault('%s record %d %s' % (rel, n, field or ''), what)
        DIFFERENT.setdefault(key, None)  # one fault per table and field


def main():
    if len(sys.argv) != 4:
        print('usage: records_oracle.py TABSCOPE TABLES SCHEMA', file=sys.stderr)
        return 2
    oracle = RecordsOracle(sys.argv[1], sys.argv[3])
    for folder, names in corpus_folders(sys.argv[2]):
        for name in names:
            rel = os.path.relpath(os.path.join(folder, name), sys.argv[2])
            oracle.table(folder, name, rel)
    for key in DIFFERENT:
        if DIFFERENT[key] is not None and key not in oracle.differences:
            oracle.fault(key[0], 'pinned as different (%s), but the two agree now' % DIFFERENT[key])
    for fault in oracle.faults:
        print(fault)
    print('records: %s; %d faults' %
          (', '.join('%d %s' % (n, k) for k, n in sorted(oracle.counts.items())),
           len(oracle.faults)))
    return 1 if oracle.faults or oracle.counts['records'] == 0 else 0


if __name__ == '__main__':
    sys.exit(main())
