#!/usr/bin/python3
"""The listing of the real tables of the corpus, through the real binary, against what
dbfread (and GDAL's ogrinfo, where it is installed) read of the same files.

Usage: oracle.py TABSCOPE TABLES SCHEMA

For each folder of TABLES that holds tables, `tabscope --json` lists them all (by name,
from inside the folder, so that memo and .cpg files are found beside them), and
`--check` and `--list` must agree with it. Every table that dbfread reads must come out
"ok" with dbfread's fields (name, type, length, decimals), record count, header and
record length, and the encoding: a .cpg file's, else the one dbfread guesses from the
language driver byte, else (byte 29 = 00h) cp437 by default. The same table found in two
packages is compared once. Every document must be valid by the JSON Schema SCHEMA.
"""
import codecs
import collections
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

import dbfread
import jsonschema
from dbfread.codepages import codepages

# Python's names for the code pages a .cpg file can name, read here independently of the
# program: "UTF-8", "1252", "CP1252", "ANSI 1251", "88591", "ISO-8859-1".
NUMBERED = {437, 737, 775, 850, 852, 855, 857, 860, 861, 862, 863, 864, 865, 866, 869, 874,
            932, 936, 949, 950} | set(range(1250, 1259))
NAMED = {'big5', 'gbk', 'gb2312', 'gb18030', 'shift_jis', 'euc-jp', 'euc-kr', 'koi8-r', 'koi8-u'}


def cpg_encoding(text):
    t = text.decode('utf-8', 'replace').strip(' \t\r\n\ufeff').lower()
    if t in ('utf-8', 'utf8'):
        return 'utf-8'
    m = re.fullmatch(r'(?:iso[-_]?)?8859[-_]?(\d{1,2})', t)
    if m and 1 <= int(m.group(1)) <= 16 and int(m.group(1)) != 12:
        return 'iso-8859-' + m.group(1)
    m = re.fullmatch(r'(?:cp|ansi|oem|windows-?|ibm|ms)?[ _-]?(\d{3,4})', t)
    if m and int(m.group(1)) in NUMBERED:
        return 'cp' + m.group(1)
    return t if t in NAMED else None


def same_codec(a, b):
    if a is None or b is None:
        return a == b
    return codecs.lookup(a).name == codecs.lookup(b).name


def sibling(folder, name, ext):
    stem = os.path.splitext(name)[0].lower()
    for n in sorted(os.listdir(folder)):
        if n.lower() == stem + ext:
            return os.path.join(folder, n)
    return None


def expected_encoding(folder, name, driver):
    cpg = sibling(folder, name, '.cpg')
    if cpg:
        enc = cpg_encoding(open(cpg, 'rb').read())
        if enc:
            return enc, 'cpg'
    if driver == 0:
        return 'cp437', 'default'
    return (codepages[driver][0] if driver in codepages else None), 'language driver'


def dbfread_view(path, encoding):
    """What dbfread reads of the table, or None when it cannot read it."""
    try:
        t = dbfread.DBF(path, encoding=encoding or 'cp437', ignore_missing_memofile=True,
                        char_decode_errors='replace')
    except Exception:  # dbfread refuses the table: it is not compared
        return None
    fields = []
    for f in t.fields:
        # dbfread folds a C field's byte 17 into its length; the listing shows the
        # length's high byte as the field's decimals, as the screens do.
        decimals = f.length >> 8 if f.type == 'C' else f.decimal_count
        fields.append({'name': f.name, 'type': f.type, 'size': f.length, 'decimals': decimals})
    return {'records': t.header.numrecords, 'header_length': t.header.headerlen,
            'record_length': t.header.recordlen, 'fields': fields}


def ogrinfo_names(path):
    """The field names ogrinfo reads, or None."""
    done = subprocess.run(['ogrinfo', '-ro', '-so', '-al', path], stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, errors='replace',
                          env=dict(os.environ, CPL_LOG='/dev/null'))
    if done.returncode != 0:
        return None
    names, in_fields = [], False
    for line in done.stdout.splitlines():
        m = re.match(r'^(.*): (String|Real|Integer|Integer64|Date|DateTime|Binary)'
                     r' \(\d+\.\d+\)$', line)
        if m:
            names.append(m.group(1))
            in_fields = True
        elif in_fields:
            break
    return names


def run(binary, folder, args):
    return subprocess.run([binary] + args, cwd=folder, stdin=subprocess.DEVNULL,
                          capture_output=True)


class Oracle:
    def __init__(self, binary, schema):
        self.binary = binary
        with open(schema, encoding='utf-8') as f:
            self.validator = jsonschema.Draft202012Validator(json.load(f))
        self.faults = []
        self.counts = collections.Counter()
        self.ogrinfo = shutil.which('ogrinfo')

    def fault(self, where, what):
        self.faults.append('%s: %s' % (where, what))

    def folder(self, folder, names):
        listing = run(self.binary, folder, ['--json'] + names)
        try:
            doc = json.loads(listing.stdout.decode('utf-8'))
        except ValueError as e:
            self.fault(folder, '--json gave no JSON document (%s)' % e)
            return
        for error in self.validator.iter_errors(doc):
            self.fault(folder, 'schema: %s at %s' % (error.message, list(error.path)))
        if doc.get('format') != 1:
            self.fault(folder, '"format" is %r, not 1' % doc.get('format'))
        tables = {t.get('file'): t for t in doc.get('tables', [])}
        self.agree_forms(folder, names, listing.returncode, tables)
        for name in names:
            if name not in tables:
                self.fault(os.path.join(folder, name), 'not in the listing')
                continue
            self.table(folder, name, tables[name])

    def agree_forms(self, folder, names, json_code, tables):
        """--check gives a line for each problem of the JSON and for each table that
        cannot be read (its error and why), and exits 1 for any of them; --list exits as
        --json does."""
        check = run(self.binary, folder, ['--check'] + names)
        expected = []
        for name in names:
            t = tables.get(name, {})
            if t.get('ok'):
                expected += ['%s: %s' % (name, p['text']) for p in t['problems']]
            else:
                expected.append('%s: %s (%s)' % (name, t.get('error'), t.get('reason')))
        lines = check.stdout.decode('utf-8', 'replace').splitlines()
        if lines != expected:
            self.fault(folder, '--check says %r, the JSON says %r' % (lines, expected))
        unsound = any(not t.get('ok') or t.get('problems') for t in tables.values())
        if check.returncode != (1 if unsound else 0):
            self.fault(folder, '--check exits %d' % check.returncode)
        listed = run(self.binary, folder, ['--list'] + names)
        if listed.returncode != json_code:
            self.fault(folder, '--list exits %d, --json %d' % (listed.returncode, json_code))

    def table(self, folder, name, got):
        path = os.path.join(folder, name)
        with open(path, 'rb') as f:
            head = f.read(32)
        driver = head[29] if len(head) > 29 else 0
        encoding, source = expected_encoding(folder, name, driver)
        want = dbfread_view(path, encoding)
        if want is None:
            self.counts['not read by dbfread'] += 1
            return
        self.counts['compared'] += 1
        if got.get('ok') is not True:
            self.fault(path, 'dbfread reads it, the listing says %r' % got.get('reason'))
            return
        for key in ('records', 'header_length', 'record_length'):
            if got.get(key) != want[key]:
                self.fault(path, '%s %r, dbfread %r' % (key, got.get(key), want[key]))
        if not same_codec(got.get('encoding'), encoding) or got.get('encoding_from') != source:
            self.fault(path, 'encoding %r from %r, expected %r from %r' %
                       (got.get('encoding'), got.get('encoding_from'), encoding, source))
        fields = [{k: f.get(k) for k in ('name', 'type', 'size', 'decimals')}
                  for f in got.get('fields', [])]
        if fields != want['fields']:
            self.fault(path, 'fields %r, dbfread %r' % (fields, want['fields']))
        if self.ogrinfo:
            self.against_ogrinfo(path, fields)

    def against_ogrinfo(self, path, fields):
        names = ogrinfo_names(path)
        if names is None:
            return
        self.counts['compared with ogrinfo'] += 1
        ours = [f['name'] for f in fields]
        # GDAL renames a repeated name and may recode 57h tables as ISO-8859-1: only
        # tables of unique ASCII names are held to ogrinfo's.
        if len(set(ours)) == len(ours) and all(n.isascii() for n in ours) and names != ours:
            self.fault(path, 'field names %r, ogrinfo %r' % (ours, names))


def corpus_folders(root):
    """Each folder with its tables, every table's content counted once (with its .cpg)."""
    seen = set()
    for folder, _, files in sorted(os.walk(root)):
        names = []
        for name in sorted(files):
            if not name.lower().endswith('.dbf'):
                continue
            h = hashlib.sha256(open(os.path.join(folder, name), 'rb').read())
            cpg = sibling(folder, name, '.cpg')
            if cpg:
                h.update(open(cpg, 'rb').read())
            if h.digest() not in seen:
                seen.add(h.digest())
                names.append(name)
        if names:
            yield folder, names


def main():
    if len(sys.argv) != 4:
        print('usage: oracle.py TABSCOPE TABLES SCHEMA', file=sys.stderr)
        return 2
    oracle = Oracle(sys.argv[1], sys.argv[3])
    tables = 0
    for folder, names in corpus_folders(sys.argv[2]):
        tables += len(names)
        oracle.folder(folder, names)
    for fault in oracle.faults:
        print(fault)
    print('corpus: %d tables; %s; %d faults' %
          (tables, ', '.join('%d %s' % (n, k) for k, n in sorted(oracle.counts.items())),
           len(oracle.faults)))
    return 1 if oracle.faults or oracle.counts['compared'] == 0 else 0


if __name__ == '__main__':
    sys.exit(main())
