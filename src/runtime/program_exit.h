// How the program ends from deep inside a procedure: the thrown ProgramExit unwinds to
// main, so every table, the scratch file and the terminal are put right by their owners.
#pragma once

namespace tabscope {

struct ProgramExit {
  int code;        // the process exit code: 0, 1, or 128 + signal number
  int signal = 0;  // the signal that ended the program, to be raised again once all is put right
};

}  // namespace tabscope
