#!/usr/bin/python3
"""The deep check of the real tables of the corpus, through the real binary.

Usage: deep_oracle.py TABSCOPE TABLES SCHEMA

For each folder of TABLES that holds tables (each table's content once, as oracle.py
takes them), `tabscope --json --deep` lists them all and must exit without a crash, its
document valid by SCHEMA; `--check --deep` must give a line for each problem of the
JSON and the summary of each table with problems, and exit 1 exactly when there is one;
`--list --deep` must exit as `--json --deep` does. Of every table:
- records_read and deleted_records are what the bytes hold (the header's count, never
  more than the file's whole records; the records flagged 2Ah), and what dbfread reads
  (live and deleted records) where dbfread reads the table;
- its record problems are exactly the ones pinned in PROBLEMS below, each of which was
  checked by hand from the table's bytes;
- for a dBASE III table, whether its text is UTF-8 under the default code page is
  judged here from its bytes too, and must agree.
"""
import json
import os
import struct
import subprocess
import sys

import dbfread
import jsonschema

from oracle import corpus_folders, expected_encoding, run, sibling

# Every table of the corpus whose records have a problem, with each problem's code,
# field, count and first records, and what its bytes show.
PROBLEMS = {
    # The header's 0Dh is followed by an 0Ah that the header length does not count, so
    # that every record begins one byte late: record 1's flag byte is that 0Ah, each
    # other's is the last blank of the record before. SPRAREA's 20 bytes then still hold
    # a number (a digit short), SPRPERIMET's begin with SPRAREA's last digit and hold
    # "0          85097.289" and the like in all 96 records.
    'libterralib-doc/usr/share/doc/libterralib-dev/examples/data/Mapa_Distritos_SP.dbf': [
        ('deletion_flag', None, 1, [1]),
        ('column_shift', 'SPRPERIMET', 96, [1, 2, 3]),
    ],
    # The same writer's 0Dh 0Ah: record 1's flag byte is 0Ah; the one F field, shifted
    # by a byte, still holds numbers.
    'libterralib-doc/usr/share/doc/libterralib-dev/examples/data/Mapa_Drenagem_SP.dbf': [
        ('deletion_flag', None, 1, [1]),
    ],
    # Two descriptors of garbage and 00h 00h 0Dh end the header one byte before its
    # length; the one record's flag byte is 00h, and its F fields begin with the CR LF
    # that follows: "\r\n        21301574.0", "000          23495.3".
    'libterralib-doc/usr/share/doc/libterralib-dev/examples/data/BrasiliaPol.dbf': [
        ('deletion_flag', None, 1, [1]),
        ('number', 'SPRAREA', 1, [1]),
        ('number', 'SPRPERIMET', 1, [1]),
    ],
    # Byte 29 00h and no .cpg, and every non-ASCII byte of their text is part of a valid
    # UTF-8 sequence ("Québec", "Köli", U+1F4A9): UTF-8 that the header does not name.
    'libgnudatalanguage0/usr/share/gnudatalanguage/resource/maps/high/'
    'ne_10m_admin_1_states_provinces.dbf': [('encoding', None, 705, [1, 2, 10])],
    'libgnudatalanguage0/usr/share/gnudatalanguage/resource/maps/high/'
    'ne_10m_admin_1_states_provinces_lines.dbf': [('encoding', None, 4054, [610, 647, 648])],
    'libgnudatalanguage0/usr/share/gnudatalanguage/resource/maps/low/'
    'ne_110m_admin_1_states_provinces.dbf': [('encoding', None, 51, [1, 2, 3])],
    'libgnudatalanguage0/usr/share/gnudatalanguage/resource/maps/low/ne_110m_lakes.dbf':
        [('encoding', None, 1, [13])],
    'libgnudatalanguage0/usr/share/gnudatalanguage/resource/maps/low/'
    'ne_50m_rivers_lake_centerlines.dbf': [('encoding', None, 39, [19, 38, 43])],
    'libmagics++-data/usr/share/magics/50m/ne_50m_rivers_lake_centerlines.dbf':
        [('encoding', None, 43, [19, 35, 38])],
    # Its UTF-8 is in the memo text as well as in the C fields (biblio.dbt).
    'libreoffice-common/usr/lib/libreoffice/presets/database/biblio/biblio.dbf':
        [('encoding', None, 9, [3, 4, 5])],
    'mapnik-doc/usr/share/doc/mapnik-doc/examples/data/boundaries.dbf':
        [('encoding', None, 1, [1])],
    'mapnik-doc/usr/share/doc/mapnik-doc/examples/data/ontdrainage.dbf':
        [('encoding', None, 18, [14, 26, 141])],
    'mapnik-doc/usr/share/doc/mapnik-doc/examples/data/popplaces.dbf':
        [('encoding', None, 111, [1, 2, 3])],
    'mapnik-doc/usr/share/doc/mapnik-doc/examples/data/qcdrainage.dbf':
        [('encoding', None, 16, [1, 3, 4])],
    'mapnik-doc/usr/share/doc/mapnik-doc/examples/data/roads.dbf':
        [('encoding', None, 1674, [1, 2, 3])],
    'npm-parsedbf-2.0.0/package/test/data/utf.dbf': [('encoding', None, 2, [1, 2])],
    'python3-cartopy/usr/lib/python3/dist-packages/cartopy/tests/lakes_shapefile/'
    'ne_110m_lakes.dbf': [('encoding', None, 2, [9, 13])],
}

def byte_counts(path):
    """The records the file holds as its header counts them, and those flagged 2Ah."""
    with open(path, 'rb') as f:
        b = f.read()
    count, header_length, record_length = struct.unpack('<IHH', b[4:12])
    stride = max(record_length, 1)
    whole = max(len(b) - header_length, 0) // stride
    read = min(count, whole)
    deleted = sum(1 for r in range(read) if b[header_length + r * stride] == 0x2A)
    return read, deleted


def dbfread_counts(path, encoding):
    """The live and deleted records dbfread reads, or None when it refuses the table."""
    try:
        t = dbfread.DBF(path, encoding=encoding or 'cp437', ignore_missing_memofile=True,
                        raw=True, load=True)
    except Exception:  # dbfread cannot read it: not compared
        return None
    return len(t.records) + len(t.deleted), len(t.deleted)


def dbt_memo(memo, block):
    """A dBASE III memo: from its 512-byte block up to the first 1Ah."""
    text = memo[block * 512:]
    end = text.find(b'\x1a')
    return text if end < 0 else text[:end]


def utf8_judgement(folder, name):
    """For a dBASE III table (03h, 83h) that names no code page: the records whose C or
    memo text holds UTF-8 beyond ASCII, when every such text is UTF-8; else None."""
    path = os.path.join(folder, name)
    with open(path, 'rb') as f:
        b = f.read()
    if b[0] not in (0x03, 0x83) or b[29] != 0 or sibling(folder, name, '.cpg'):
        return None
    count, header_length, record_length = struct.unpack('<IHH', b[4:12])
    fields, at, offset = [], 32, 1
    while at + 32 <= header_length and b[at] != 0x0D:
        kind, size = chr(b[at + 11]), b[at + 16] + (b[at + 17] << 8 if b[at + 11] == 'C' else 0)
        fields.append((kind, offset, size))
        offset, at = offset + size, at + 32
    memo_name = sibling(folder, name, '.dbt')
    memo = open(memo_name, 'rb').read() if memo_name else b''
    records, bad = [], False
    for r in range(min(count, (len(b) - header_length) // max(record_length, 1))):
        rec = b[header_length + r * record_length:header_length + (r + 1) * record_length]
        texts = [rec[o:o + s] for k, o, s in fields if k == 'C']
        for k, o, s in fields:
            digits = rec[o:o + s].strip(b' \0')
            if k == 'M' and memo and digits.isdigit() and int(digits) > 0:
                texts.append(dbt_memo(memo, int(digits)))
        for text in texts:
            if text.isascii():
                continue
            try:
                text.decode('utf-8')
            except UnicodeDecodeError:
                bad = True
                continue
            if not records or records[-1] != r + 1:
                records.append(r + 1)
    return None if bad or not records else records


def main():
    if len(sys.argv) != 4:
        print('usage: deep_oracle.py TABSCOPE TABLES SCHEMA', file=sys.stderr)
        return 2
    binary, root = sys.argv[1], sys.argv[2]
    with open(sys.argv[3], encoding='utf-8') as f:
        validator = jsonschema.Draft202012Validator(json.load(f))
    faults, seen, tables, compared = [], set(), 0, 0
    for folder, names in corpus_folders(root):
        listing = run(binary, folder, ['--json', '--deep'] + names)
        if listing.returncode not in (0, 1):
            faults.append('%s: --json --deep ended with %d' % (folder, listing.returncode))
            continue
        doc = json.loads(listing.stdout.decode('utf-8'))
        faults += ['%s: schema: %s' % (folder, e.message) for e in validator.iter_errors(doc)]
        faults += agree_forms(binary, folder, names, listing.returncode, doc['tables'])
        for t in doc['tables']:
            tables += 1
            rel = os.path.relpath(os.path.join(folder, t['file']), root)
            seen.add(rel)
            if t['ok']:
                compared += 1
                faults += check_table(folder, rel, t)
    faults += ['%s: pinned, but not in the corpus' % p for p in sorted(set(PROBLEMS) - seen)]
    for fault in faults:
        print(fault)
    print('deep corpus: %d tables, %d read, %d with problems pinned; %d faults' %
          (tables, compared, len(PROBLEMS), len(faults)))
    return 1 if faults or compared == 0 else 0


def agree_forms(binary, folder, names, json_code, tables):
    """--check --deep: a line per problem of the header and of the records, the summary
    of each table with any, each unreadable table's line; exit 1 exactly then."""
    faults = []
    check = run(binary, folder, ['--check', '--deep'] + names)
    lines = check.stdout.decode('utf-8', 'replace').splitlines()
    expected, unsound = 0, False
    for t in tables:
        if not t['ok']:
            expected, unsound = expected + 1, True
        elif t['problems'] or t['record_problems']:
            expected += len(t['problems']) + len(t['record_problems']) + 1
            unsound = True
    if len(lines) != expected:
        faults.append('%s: --check --deep gives %d lines, the JSON %d' %
                      (folder, len(lines), expected))
    if check.returncode != (1 if unsound else 0):
        faults.append('%s: --check --deep exits %d' % (folder, check.returncode))
    listed = run(binary, folder, ['--list', '--deep'] + names)
    if listed.returncode != json_code:
        faults.append('%s: --list --deep exits %d, --json --deep %d' %
                      (folder, listed.returncode, json_code))
    return faults


def check_table(folder, rel, t):
    faults = []
    path = os.path.join(folder, t['file'])
    got = (t['records_read'], t['deleted_records'])
    if got != byte_counts(path):
        faults.append('%s: read, deleted %r, the bytes hold %r' % (rel, got, byte_counts(path)))
    with open(path, 'rb') as f:
        driver = f.read(32)[29:30]
    encoding, _ = expected_encoding(folder, t['file'], driver[0] if driver else 0)
    # dbfread reads records until a 1Ah or the end of the file, whatever the header
    # counts, skips a record whose flag byte is neither blank nor '*', and counts what is
    # left after the last whole record as one more: of Mapa_Distritos_SP.dbf and
    # Mapa_Drenagem_SP.dbf it skips record 1 (flag 0Ah) and reads the one byte after the
    # last record as a record, and its count agrees by chance.
    theirs = dbfread_counts(path, encoding)
    if theirs is not None and theirs != got:
        faults.append('%s: read, deleted %r, dbfread %r' % (rel, got, theirs))
    problems = [(p['code'], p['field'], p['count'], p['records']) for p in t['record_problems']]
    if problems != PROBLEMS.get(rel, []):
        faults.append('%s: record problems %r, pinned %r' % (rel, problems, PROBLEMS.get(rel)))
    utf8 = utf8_judgement(folder, t['file'])
    if utf8 is not None:
        encodings = [p for p in problems if p[0] == 'encoding']
        if encodings != [('encoding', None, len(utf8), utf8[:3])]:
            faults.append('%s: UTF-8 in records %r..., the deep check %r' %
                          (rel, utf8[:3], encodings))
    return faults


if __name__ == '__main__':
    sys.exit(main())
