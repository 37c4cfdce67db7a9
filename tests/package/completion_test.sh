#!/usr/bin/env bash
# The bash completion, as bash runs it: the script registers itself with `complete`, and
# the function it names, called the way bash calls it (COMP_WORDS, COMP_CWORD), offers
# through compgen the options after "-" (as the program's own --help lists them), and
# otherwise folders and *.dbf tables in any case, one path for the screens and any
# number for a listing, one for the records, and no table for --encoding's name.
set -euo pipefail
script=$1
binary=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/data" "$folder/X.DBF" "$folder/bin"
touch "$folder/ORDERS.DBF" "$folder/roads.dbf" "$folder/Mixed.Dbf" "$folder/notes.txt" \
  "$folder/with space.dbf" "$folder/-odd.dbf" "$folder/data/INNER.DBF" "$folder/data/x.txt"
ln -s "$binary" "$folder/bin/tabscope"
# A name with a newline: compgen gives it in two pieces, neither of which is there.
touch "$folder/new"$'\n'"line.dbf"
mkdir "$folder/two"$'\n'"lines"

# Prints what completing the words of $1 (the last one is completed, maybe empty)
# offers, one per line, sorted.
complete_line() {
  PATH="$folder/bin:$PATH" bash --norc --noprofile -c '
    set -u
    source "$1"
    registered=$(complete -p tabscope)
    function=${registered#*-F }
    function=${function%% *}
    read -ra COMP_WORDS <<<"$2"
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$2
    COMP_POINT=${#2}
    "$function" tabscope "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort
  ' completion "$script" "$1"
}

failed=0
check() {
  local line=$1 want got
  want=$(printf '%s\n' "${@:2}" | sort)
  got=$(cd "$folder" && complete_line "$line")
  if [ "$got" != "$want" ]; then
    printf 'completing "%s":\n  got:  %s\n  want: %s\n' "$line" "${got//$'\n'/ }" "${want//$'\n'/ }" >&2
    failed=1
  fi
}

check "tabscope -" -h --help -V --version --list --json --check --deep --csv --records --deleted \
  --encoding
check "tabscope --l" --list
check "tabscope --list --j" --json
check "tabscope " data X.DBF bin ORDERS.DBF roads.dbf Mixed.Dbf "with space.dbf" -odd.dbf
check "tabscope r" roads.dbf
check "tabscope n" ""
check "tabscope t" ""
check "tabscope data/" data/INNER.DBF
check "tabscope ORDERS.DBF " ""
check "tabscope --list ORDERS.DBF r" roads.dbf
check "tabscope --json data " data X.DBF bin ORDERS.DBF roads.dbf Mixed.Dbf "with space.dbf" -odd.dbf
check "tabscope -- -" -odd.dbf
check "tabscope --csv ORDERS.DBF " ""
check "tabscope --records --encoding " ""
check "tabscope --records --encoding utf-8 r" roads.dbf
[ $failed = 0 ] && echo "the completion offers what it should"
exit $failed
