#!/usr/bin/env bash
# The Debian changelog made from a CHANGELOG.md in Keep a Changelog form: one entry per
# released version, newest first, [Unreleased] left out, the kind of each bullet named,
# continuation lines kept, the date as Debian writes it; and a project version that is
# not the newest release fails the build. Then the project's own CHANGELOG.md passes.
set -euo pipefail
src=$1
cmake=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/CHANGELOG.md" <<'END'
# Changelog

Some words.

## [Unreleased]

### Added

- Not yet.

## [1.1.0] - 2027-02-28

### Added

- Folders on the command line,
  and tables too.

### Fixed

- A crash.

## [1.0.0] - 2026-12-22

### Added

- The first screens.
END
convert() {
  "$cmake" -DSOURCE="$1" -DOUTPUT="$work/changelog" -DPACKAGE=tabscope -DVERSION="$2" \
    "-DMAINTAINER=A Maintainer <a@example.org>" -P "$src/cmake/changelog.cmake"
}
convert "$work/CHANGELOG.md" 1.1.0 >/dev/null
want='tabscope (1.1.0) unstable; urgency=medium

  * Added: Folders on the command line,
    and tables too.
  * Fixed: A crash.

 -- A Maintainer <a@example.org>  Sun, 28 Feb 2027 00:00:00 +0000

tabscope (1.0.0) unstable; urgency=medium

  * Added: The first screens.

 -- A Maintainer <a@example.org>  Tue, 22 Dec 2026 00:00:00 +0000'
if [ "$(cat "$work/changelog")" != "$want" ]; then
  diff <(echo "$want") "$work/changelog" >&2 || true
  echo "FAIL: the changelog differs" >&2
  exit 1
fi
if command -v dpkg-parsechangelog >/dev/null; then
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = 1.1.0 ] ||
    { echo "FAIL: dpkg-parsechangelog does not read it" >&2; exit 1; }
fi
if convert "$work/CHANGELOG.md" 1.2.0 >/dev/null 2>&1; then
  echo "FAIL: a project version that is no release was accepted" >&2
  exit 1
fi
convert "$src/CHANGELOG.md" "$version" >/dev/null ||
  { echo "FAIL: CHANGELOG.md does not have $version as its newest release" >&2; exit 1; }
echo "the changelog is made as Debian wants it"
