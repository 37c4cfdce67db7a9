#!/usr/bin/env bash
# The README's table of requirements names exactly the packages scripts/deps.sh installs:
# each row the packages its set adds to the one before.
set -euo pipefail
src=$1
status=0
previous=
for set in build check bench; do
  full=$("$src/scripts/deps.sh" --list "$set" | sort)
  added=$(comm -23 <(echo "$full") <(echo "$previous"))
  row=$(awk -F'|' -v set="$set" '$2 ~ "^ *" set " *$" { print $4 }' "$src/README.md" |
    tr ',' '\n' | sed 's/^ *//; s/ *$//' | grep -v '^$' | sort)
  if [ "$row" != "$added" ]; then
    echo "README's row for the $set set differs from scripts/deps.sh:" >&2
    diff <(echo "$row") <(echo "$added") | sed 's/^</  README only:/; s/^>/  deps.sh only:/' |
      grep only >&2 || true
    status=1
  fi
  previous=$full
done
[ $status -eq 0 ] && echo "the README names every package of every set"
exit $status
