#include "dbf/table_file.h"

#include <algorithm>
#include <cerrno>

#include "base/text.h"
#include "dbf/table_open.h"

namespace tabscope {

void TableFile::set_header(DbfHeader header) {
  header_ = std::move(header);
  int offset = 0;
  for (const DbfField& f : header_.fields) {
    offsets_.push_back(offset);
    offset += field_width(f);
  }
}

TableFileOpen TableFile::take(OpenedTable opened, const std::string& name) {
  if (!opened.is_table) return {std::move(opened.status), {}};
  TableFile table;
  table.name_ = name;
  table.fd_ = std::move(opened.fd);
  table.memo_ = std::move(opened.memo_fd);
  table.set_header(std::move(opened.header));
  return {Status::ok(), std::move(table)};
}

TableFileOpen TableFile::open(const std::string& name) {
  return take(open_table(name), name);
}

TableFileOpen TableFile::read_whole(int fd, const std::string& name) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {Status::dos_from_errno(errno, name), {}};
  std::vector<uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  const ssize_t got = read_at(fd, 0, bytes);
  if (got < 0) return {Status::dos_from_errno(errno, name), {}};
  bytes.resize(static_cast<std::size_t>(got));
  TableFileOpen out = take(decode_table(bytes), name);
  if (out.table) out.table->whole_ = std::move(bytes);
  return out;
}

namespace {
// Whether two names are one in either case. Asked for once a record: a name of another
// length is passed over at once, one asked for as it is stored needs no look at the case
// of its letters, and the letters are compared from the end, where names of one length
// (FIELD_NAME, FIELD_TYPE) differ first.
bool same_name(std::string_view name, std::string_view field) {
  if (name.size() != field.size()) return false;
  if (name == field) return true;
  for (std::size_t i = name.size(); i-- > 0;) {
    if (ascii_upper(name[i]) != ascii_upper(field[i])) return false;
  }
  return true;
}
}  // namespace

int TableFile::find_field(std::string_view field) const {
  for (std::size_t i = 0; i < header_.fields.size(); ++i) {
    if (same_name(header_.fields[i].name, field)) return static_cast<int>(i);
  }
  return -1;
}

std::span<const uint8_t> TableFile::record(int64_t recno) const {
  const uint64_t at =
      header_.header_length + static_cast<uint64_t>(recno - 1) * header_.record_length;
  if (whole_) {
    if (at >= whole_->size()) return {};
    return std::span<const uint8_t>(*whole_).subspan(
        at, std::min<uint64_t>(header_.record_length, whole_->size() - at));
  }
  if (recno != record_recno_) {
    record_recno_ = 0;
    record_.resize(header_.record_length);
    const ssize_t got = read_at(fd_.get(), at, record_);
    if (got < 0) return {};
    record_.resize(static_cast<std::size_t>(got));  // a file cut short keeps what it has
    record_recno_ = recno;
  }
  return record_;
}

std::string TableFile::read_field(int64_t recno, int index) const {
  if (index < 0 || index >= static_cast<int>(offsets_.size())) return "";
  if (recno < 1 || recno > static_cast<int64_t>(header_.record_count)) return "";
  const std::size_t width = static_cast<std::size_t>(field_width(header_.fields[index]));
  const std::size_t start = 1 + static_cast<std::size_t>(offsets_[index]);
  // A field reaching past the record length belongs to a malformed header.
  if (start + width > header_.record_length) return "";
  const std::span<const uint8_t> bytes = record(recno);
  if (start + width > bytes.size()) return "";
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                     bytes.begin() + static_cast<std::ptrdiff_t>(start + width));
}

}  // namespace tabscope
