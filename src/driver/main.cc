// Entry point (being built up): prints the version.
#include <cstdio>

#include "version.h"

int main() {
  std::printf("tabscope %s\n", tabscope::kVersion);
  return 0;
}
