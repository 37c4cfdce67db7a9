// The floor a whole session is measured against: a plain C program that does only what
// any program of these screens must, in the same order and with the same sizes, and
// nothing else: the locale's character set, the terminal's entry (the shared libtinfo),
// the terminal's modes, the folder read, one write per screen, a key read for each
// answer, the table's header, and the scratch table made, read back and erased. Written
// in the C subset on purpose: no containers, no strings, no exceptions.
//
//   session_floor   run in a folder of tables; Enter takes the first, any key ends it
//
// The screens are the byte counts tabscope sent for the bench's session when this was
// written, each with the texts the bench's driver waits for.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kSetUp = 24, kPicker = 525, kBar = 260, kStructure = 1914, kEnd = 30;

// `n` bytes to the terminal, `text` at their start and the rest filler.
bool put(const char* text, int n) {
  char bytes[4096];
  std::memset(bytes, '.', sizeof bytes);
  std::memcpy(bytes, text, std::strlen(text));
  return write(STDOUT_FILENO, bytes, n) == n;
}

bool read_key() {
  pollfd in = {STDIN_FILENO, POLLIN, 0};
  char key;
  return poll(&in, 1, -1) == 1 && read(STDIN_FILENO, &key, 1) == 1;
}

bool first_table(char* name, std::size_t size) {
  DIR* dir = opendir(".");
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    const char* dot = std::strrchr(entry->d_name, '.');
    if (!found && dot != nullptr && strcasecmp(dot, ".dbf") == 0) {
      std::snprintf(name, size, "%s", entry->d_name);
      found = true;
    }
  }
  closedir(dir);
  return found;
}

// The header read as the screens read it, and a scratch table of one record per field
// (its 4-field header and 18-byte records) written, read back and erased.
bool structure(const char* name) {
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  unsigned char header[8192];
  if (fd < 0 || pread(fd, header, 32, 0) != 32) return false;
  const int length = header[8] | header[9] << 8;
  if (length <= 32 || length > static_cast<int>(sizeof header)) return false;
  if (pread(fd, header + 32, length - 32, 32) != length - 32) return false;
  const int fields = (length - 33) / 32;
  const int scratch_size = 161 + fields * 18 + 1;
  if (scratch_size > static_cast<int>(sizeof header)) return false;
  const int scratch = open("TEMP.DBF", O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (scratch < 0) return false;
  const bool ok = write(scratch, header, scratch_size) == scratch_size &&
                  pread(scratch, header, scratch_size, 0) == scratch_size;
  unlink("TEMP.DBF");
  close(scratch);
  close(fd);
  return ok;
}

}  // namespace

int main() {
  std::setlocale(LC_CTYPE, "");
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != 0) return 1;
  termios saved, raw;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
  raw = saved;
  cfmakeraw(&raw);
  if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) return 1;
  char name[256];
  const bool ok = put("\033[?1049h", kSetUp) && first_table(name, sizeof name) &&
                  put("\033[H\033[2JDatabase Directory ", kPicker) && read_key() &&
                  put("\033[5;32H", kBar) && structure(name) &&
                  put("\033[HRecords VIEW Another (Y/N)? ", kStructure) && read_key() &&
                  put("\033[?1049l", kEnd);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
  return ok ? 0 : 1;
}
