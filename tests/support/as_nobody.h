// Running a command as the user "nobody", so that permission bits apply to it on a
// machine that tests as root: the one way the tests do so. The binary named is run from
// a copy in a folder of its own under /tmp that every user may enter, since the build
// tree may sit under a folder closed to other users (a 0700 home, `mktemp -d`).
#pragma once

#include <string>
#include <vector>

namespace tabscope::test {

// The full path of the system's program `name` (the bin and sbin folders; the harness
// execs without a search), or `name` itself when none is there.
std::string system_program(const std::string& name);

// A command line that runs as nobody:nogroup, or why it cannot.
struct AsNobody {
  std::vector<std::string> argv;  // setpriv, its switches, then the command
  std::string why_not;            // "" when nobody can run the command
};

// `argv` run as nobody in `dir`: every word equal to `binary` is replaced by nobody's
// copy of it (made once per binary and test process, removed at its end). `why_not`
// says why it cannot run: the tests do not run as root, the copy could not be made, or
// a folder above the copy or above `dir` is closed to other users. A test skips with
// it; `argv` is then empty.
AsNobody as_nobody(const std::vector<std::string>& argv, const std::string& binary,
                   const std::string& dir);

}  // namespace tabscope::test
