// The floor the listing for scripts is measured against: a plain C loop over the tables
// of a folder that does for each what any lister must (open, fstat, pread of the header,
// close) and prints its name and record count, with nothing else around it. Written in
// the C subset on purpose: no containers, no strings, no threads.
//
//   header_loop [FOLDER]   the *.dbf / *.DBF files of FOLDER (default ".")
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

bool is_table(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return name[0] != '.' && dot != nullptr && strcasecmp(dot, ".dbf") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* folder = argc > 1 ? argv[1] : ".";
  DIR* dir = opendir(folder);
  if (dir == nullptr) {
    std::perror(folder);
    return 1;
  }
  const int dfd = dirfd(dir);
  unsigned char header[4096];
  int status = 0;
  while (const dirent* entry = readdir(dir)) {
    if (!is_table(entry->d_name)) continue;
    const int fd = openat(dfd, entry->d_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      status = 1;
      if (fd >= 0) close(fd);
      continue;
    }
    const ssize_t n = pread(fd, header, sizeof header, 0);
    close(fd);
    if (n < 32) {
      status = 1;
      continue;
    }
    const uint32_t records =
        header[4] | header[5] << 8 | header[6] << 16 | static_cast<uint32_t>(header[7]) << 24;
    std::printf("%s %u\n", entry->d_name, records);
  }
  closedir(dir);
  return status;
}
