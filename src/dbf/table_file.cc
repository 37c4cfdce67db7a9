#include "dbf/table_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "base/text.h"
#include "dbf/table_open.h"

namespace tabscope {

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
  OpenedTable opened = open_table(name);
  if (!opened.is_table) return opened.status;
  TableFile table;
  table.name_ = name;
  table.fd_ = std::move(opened.fd);
  table.memo_ = std::move(opened.memo_fd);
  table.header_ = std::move(opened.header);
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
