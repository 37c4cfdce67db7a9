#include "support/dbf_fixture.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tabscope::test {
namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::string sample_value(const DbfField& field, uint32_t record) {
  switch (field.type) {
    case 'N':
      return std::to_string(record + 1);
    case 'L':
      return record % 2 ? "F" : "T";
    case 'D':
      return "20240131";
    case 'M':
      return "";
    default:
      return "R" + std::to_string(record + 1);
  }
}

bool drop_root() {
  if (::geteuid() != 0) return true;
  const passwd* nobody = ::getpwnam("nobody");
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;
  return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/tabscope-test-XXXXXX";
  if (::mkdtemp(templ.data()) == nullptr) fail("mkdtemp " + templ);
  path_ = templ;
}

TempDir::~TempDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
  fs::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

ScopedChdir::ScopedChdir(const std::string& dir) {
  previous_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (previous_ < 0) fail("open .");
  if (::chdir(dir.c_str()) != 0) {
    ::close(previous_);
    fail("chdir " + dir);
  }
}

ScopedChdir::~ScopedChdir() {
  // A destructor cannot throw; a test that finds itself elsewhere fails on its paths.
  if (::fchdir(previous_) != 0) std::perror("fchdir");
  ::close(previous_);
}

DbfField wide_char_field(std::string name, int width) {
  return {std::move(name), 'C', static_cast<uint8_t>(width & 0xFF),
          static_cast<uint8_t>(width >> 8)};
}

void write_table(const std::string& path, const std::vector<DbfField>& fields, uint32_t records,
                 const DbfOddities& odd) {
  std::vector<DbfRecord> rows(records);
  for (uint32_t r = 0; r < records; ++r) {
    for (const DbfField& f : fields) rows[r].push_back(sample_value(f, r));
  }
  write_bytes(path, encode_dbf(fields, rows, odd));
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  const Status status = write_new_file(path, bytes);
  if (!status.is_ok()) throw std::runtime_error("cannot write " + path + status.text());
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("open " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

int run_in_child(const std::function<int()>& body, bool as_nobody) {
  const pid_t child = ::fork();
  if (child < 0) fail("fork");
  if (child == 0) {
    if (as_nobody && !drop_root()) ::_exit(125);
    ::_exit(body());
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tabscope::test
