#include "dbf/table_open.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <vector>

#include "base/text.h"
#include "dbf/memo_file.h"

namespace tabscope {
namespace {

// What `path` is when it is there but not a regular file; "" otherwise.
std::string not_regular(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return "a directory, not a regular file";
  if (S_ISFIFO(st.st_mode)) return "a FIFO, not a regular file";
  if (S_ISSOCK(st.st_mode)) return "a socket, not a regular file";
  return "a device, not a regular file";
}

}  // namespace

std::string failure_words(int code, const std::string& path) {
  switch (code) {
    case kDosFileNotFound:
      return "no such file";
    case kDosPathNotFound:
      return "a part of the path is not a directory";
    case kDosTooManyOpenFiles:
      return "too many open files";
    case kDosAccessDenied: {
      const std::string kind = not_regular(path);
      return kind.empty() ? "permission denied" : kind;
    }
    case kDosReadFault:
      return "input/output error";
    default: {
      struct stat st {};
      const int why = ::stat(path.c_str(), &st) != 0 ? errno : 0;
      if (why == ELOOP) return "a symbolic link that loops";
      if (why == ENAMETOOLONG) return "file name too long";
      return "cannot be opened (DOS error " + std::to_string(code) + ")";
    }
  }
}

namespace {

// A failed read of the table's header: the DOS error for errno, with its words.
void read_failed(OpenedTable& t, const std::string& name) {
  t.status = Status::dos_from_errno(errno, name);
  t.reason = failure_words(t.status.dos_code(), name);
}

// Takes a decoded header into `t`: the table, or why not. Of the refusals only a bad
// field type is an error; a file that is not a table is left unopened without one.
void take_header(OpenedTable& t, HeaderDecode decoded) {
  t.reason = std::move(decoded.reason);
  if (decoded.fault == HeaderFault::kFieldType) t.status = Status::database(kFieldType);
  if (decoded.fault != HeaderFault::kNone) return;
  t.header = std::move(decoded.header);
  t.is_table = true;
}

// Reads the header in two steps, the prefix first, so that no more than the header is
// ever read, and decodes it into `t`.
void read_header(OpenedTable& t, const std::string& name, uint64_t size) {
  std::array<uint8_t, kDbfPrefixSize> prefix{};
  const ssize_t got = read_at(t.fd.get(), 0, prefix);
  if (got < 0) return read_failed(t, name);
  const std::span<const uint8_t> read_prefix(prefix.data(), static_cast<std::size_t>(got));
  const std::size_t length = dbf_header_size(read_prefix, size);
  std::vector<uint8_t> bytes(read_prefix.begin(), read_prefix.end());
  if (length != 0) {
    // A header length was found, so the whole prefix is there; only the rest is read.
    bytes.resize(length);
    const ssize_t rest =
        read_at(t.fd.get(), kDbfPrefixSize, std::span<uint8_t>(bytes).subspan(kDbfPrefixSize));
    if (rest < 0) return read_failed(t, name);
    // The file may have shrunk since fstat; the decoder judges what was really read.
    bytes.resize(kDbfPrefixSize + static_cast<std::size_t>(rest));
  }
  take_header(t, decode_dbf_header(bytes, size));
}

void open_memo(OpenedTable& t, const std::string& name) {
  MemoFile memo = open_memo_file(name);
  t.memo_name = std::move(memo.name);
  if (memo.status.is_ok()) {
    t.memo_fd = std::move(memo.fd);
    return;
  }
  const int code = memo.status.dos_code();
  t.reason = code == kDosFileNotFound
                 ? "no memo file " + t.memo_name
                 : "memo file " + t.memo_name + ": " + failure_words(code, t.memo_name);
  t.status = std::move(memo.status);
}

}  // namespace

std::string table_file_name(const std::string& name) {
  return split_extension(name).has_dot ? name : name + ".DBF";
}

OpenedTable open_table(const std::string& name) {
  OpenedTable t;
  OpenedFile file = open_regular_file(name);
  t.status = std::move(file.status);
  if (!t.status.is_ok()) {
    t.reason = failure_words(t.status.dos_code(), name);
    return t;
  }
  t.fd = std::move(file.fd);
  read_header(t, name, static_cast<uint64_t>(file.st.st_size));
  if (t.is_table && has_memo_field(t.header.fields)) open_memo(t, name);
  if (!t.status.is_ok()) t.is_table = false;
  return t;
}

OpenedTable decode_table(std::span<const uint8_t> bytes) {
  OpenedTable t;
  take_header(t, decode_dbf_header(bytes, bytes.size()));
  return t;
}

}  // namespace tabscope
