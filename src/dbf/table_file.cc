#include "dbf/table_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "base/text.h"
#include "dbf/memo_file.h"

namespace tabscope {
namespace {

bool has_memo_field(const DbfHeader& header) {
  return std::any_of(header.fields.begin(), header.fields.end(),
                     [](const DbfField& f) { return f.type == 'M'; });
}

// Reads the header in two steps, the prefix first, so that no more than the header is
// ever read. Not a dBASE III table: ok with `is_table` false and `header` untouched.
Status read_header(const std::string& name, int fd, uint64_t size, DbfHeader& header,
                   bool& is_table) {
  is_table = false;
  std::array<uint8_t, kDbfPrefixSize> prefix{};
  const ssize_t got = read_at(fd, 0, prefix);
  if (got < 0) return Status::dos(dos_error_from_errno(errno), name);
  const std::size_t length = dbf_header_size({prefix.data(), static_cast<std::size_t>(got)}, size);
  if (length == 0) return Status::ok();
  // A header length was found, so the whole prefix is there; only the rest is read.
  std::vector<uint8_t> bytes(length);
  std::copy(prefix.begin(), prefix.end(), bytes.begin());
  const ssize_t rest =
      read_at(fd, kDbfPrefixSize, std::span<uint8_t>(bytes).subspan(kDbfPrefixSize));
  if (rest < 0) return Status::dos(dos_error_from_errno(errno), name);
  // The file may have shrunk since fstat; the decoder judges what was really read.
  const HeaderDecode decoded =
      decode_dbf_header({bytes.data(), kDbfPrefixSize + static_cast<std::size_t>(rest)}, size);
  if (decoded.fault == HeaderFault::kFieldType) return Status::database("field type");
  if (decoded.fault == HeaderFault::kNotDbase) return Status::ok();
  header = decoded.header;
  is_table = true;
  return Status::ok();
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::reset() {
  close();
}

int UniqueFd::close() {
  if (fd_ < 0) return 0;
  // Linux frees the descriptor even when close fails, so it is never retried.
  const int rc = ::close(release());
  return rc == 0 ? 0 : errno;
}

ssize_t read_at(int fd, uint64_t offset, std::span<uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n =
        ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

Status open_regular_file(const std::string& path, UniqueFd& fd, struct stat& st) {
  UniqueFd opened(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!opened.valid()) return Status::dos(dos_error_from_errno(errno), path);
  if (::fstat(opened.get(), &st) != 0) return Status::dos(dos_error_from_errno(errno), path);
  if (!S_ISREG(st.st_mode)) return Status::dos(kDosAccessDenied, path);
  fd = std::move(opened);
  return Status::ok();
}

bool unlink_if_same(const std::string& path, FileIdentity id) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (identity_of(st) != id) return true;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::string table_file_name(const std::string& name) {
  return split_extension(name).has_dot ? name : name + ".DBF";
}

Status TableFile::open(const std::string& name, std::optional<TableFile>& out) {
  out.reset();
  TableFile table;
  table.name_ = name;
  struct stat st {};
  if (Status s = open_regular_file(name, table.fd_, st); !s.is_ok()) return s;
  bool is_table = false;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (Status s = read_header(name, table.fd_.get(), size, table.header_, is_table); !s.is_ok()) {
    return s;
  }
  if (!is_table) return Status::ok();
  if (has_memo_field(table.header_)) {
    if (Status s = open_memo_file(name, table.memo_); !s.is_ok()) return s;
  }
  int offset = 0;
  for (const DbfField& f : table.header_.fields) {
    table.offsets_.push_back(offset);
    offset += field_width(f);
  }
  out.emplace(std::move(table));
  return Status::ok();
}

int TableFile::find_field(std::string_view field) const {
  for (std::size_t i = 0; i < header_.fields.size(); ++i) {
    if (equals_ignoring_case(header_.fields[i].name, field)) return static_cast<int>(i);
  }
  return -1;
}

std::string TableFile::read_field(int64_t recno, int index) const {
  if (index < 0 || index >= static_cast<int>(offsets_.size())) return "";
  if (recno < 1 || recno > static_cast<int64_t>(header_.record_count)) return "";
  const std::size_t width = static_cast<std::size_t>(field_width(header_.fields[index]));
  const std::size_t start = 1 + static_cast<std::size_t>(offsets_[index]);
  // A field reaching past the record length belongs to a malformed header.
  if (start + width > header_.record_length) return "";
  if (recno != record_recno_) {
    record_recno_ = 0;
    record_.resize(header_.record_length);
    const uint64_t at =
        header_.header_length + static_cast<uint64_t>(recno - 1) * header_.record_length;
    const ssize_t got = read_at(fd_.get(), at, record_);
    if (got < 0) return "";
    record_.resize(static_cast<std::size_t>(got));  // a file cut short keeps what it has
    record_recno_ = recno;
  }
  if (start + width > record_.size()) return "";
  return std::string(record_.begin() + static_cast<std::ptrdiff_t>(start),
                     record_.begin() + static_cast<std::ptrdiff_t>(start + width));
}

}  // namespace tabscope
