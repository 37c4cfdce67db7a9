# shellcheck shell=bash
# Sourced by the package tests. make_fake_apt DIR puts stand-ins for apt-get, sudo and
# dpkg-query into DIR/bin, to go first on PATH. apt-get and sudo only append their
# command line to DIR/calls (sudo then runs the rest, so "sudo apt-get" is recorded
# twice, once by each; "sudo -n" fails as for a password when DIR/sudo_password exists). dpkg-query -W answers from DIR/status, lines of "package state";
# a package not named there is in the state DIR/default holds ("installed", or
# "unknown" for one dpkg has never heard of). Every queried name goes to DIR/queried.
make_fake_apt() {
  local dir=$1
  mkdir -p "$dir/bin"
  : >"$dir/calls"
  : >"$dir/status"
  : >"$dir/queried"
  echo installed >"$dir/default"
  cat >"$dir/bin/apt-get" <<END
#!/bin/sh
echo "apt-get \$*" >>"$dir/calls"
END
  cat >"$dir/bin/sudo" <<END
#!/bin/sh
echo "sudo \$*" >>"$dir/calls"
if [ "\$1" = -n ]; then
  # Without a password: only when DIR/sudo_password does not say one is needed.
  [ -e "$dir/sudo_password" ] && { echo "sudo: a password is required" >&2; exit 1; }
  shift
fi
exec "\$@"
END
  cat >"$dir/bin/dpkg-query" <<END
#!/bin/sh
# dpkg-query -W -f=FORMAT PACKAGE: the state of one package, or failure if unknown.
pkg=\$3
echo "\$pkg" >>"$dir/queried"
state=\$(awk -v p="\$pkg" '\$1 == p { print \$2 }' "$dir/status")
[ -n "\$state" ] || state=\$(cat "$dir/default")
if [ "\$state" = unknown ]; then
  echo "dpkg-query: no packages found matching \$pkg" >&2
  exit 1
fi
echo "\$state"
END
  chmod +x "$dir/bin/apt-get" "$dir/bin/sudo" "$dir/bin/dpkg-query"
}
