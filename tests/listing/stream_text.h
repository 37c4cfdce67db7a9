// What a test's temporary stream holds: the tests of the command line and of the listing
// hand std::tmpfile() streams to the code and read back what it wrote.
#pragma once

#include <cstdio>
#include <string>

namespace tabscope::test {

// All that `f` holds, from its start; closes it.
inline std::string stream_text(std::FILE* f) {
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(f);
  return text;
}

}  // namespace tabscope::test
