#include "dbf/table_file.h"

#include <algorithm>
#include <cerrno>

#include "base/text.h"
#include "dbf/dbase3_rule.h"
#include "dbf/header_read.h"
#include "dbf/memo_file.h"

namespace tabscope {

Result<TableFile> TableFile::take(Result<TableHeader> header, const std::string& name) {
  if (!header.is_ok()) return header.status();
  if (Status rule = dbase3_status(*header); !rule.is_ok()) return rule;
  TableFile table;
  table.name_ = name;
  table.header_ = std::move(*header);
  return table;
}

Result<TableFile> TableFile::open(const std::string& name) {
  Result<OpenFile> file = open_regular_file(name);
  if (!file.is_ok()) return file.status();
  Result<TableFile> table = take(read_table_header(file->fd.get(), file->size(), name), name);
  if (!table.is_ok()) return table;
  table->fd_ = std::move(file->fd);
  if (has_memo_fields(table->header_)) {
    MemoFile memo = open_memo_file(name);
    const Status& s = memo.status;
    if (!s.is_ok()) {
      const bool missing = s.dos_code() == kDosFileNotFound;
      return s.because(missing ? "no memo file " + memo.name
                               : "memo file " + memo.name + ": " + s.reason());
    }
    table->memo_ = std::move(memo.fd);
  }
  return table;
}

Result<TableFile> TableFile::read_whole(int fd, const std::string& name) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Status::dos_from_errno(errno, name);
  std::vector<uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  const ssize_t got = read_at(fd, 0, bytes);
  if (got < 0) return Status::dos_from_errno(errno, name);
  bytes.resize(static_cast<std::size_t>(got));
  Result<TableFile> table = take(decode_table_header(bytes, bytes.size()), name);
  if (table.is_ok()) table->whole_ = std::move(bytes);
  return table;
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
    // The screens' name is the stored one's first bytes upper-cased, and the comparison
    // ignores case already.
    const std::string_view stored(header_.fields[i].stored_name);
    if (same_name(stored.substr(0, kDbfNameBytes), field)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::span<const uint8_t> TableFile::record_bytes(int64_t recno) const {
  if (recno < 1 || recno > static_cast<int64_t>(header_.record_count)) return {};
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

std::string_view TableFile::field_view(int64_t recno, int index) const {
  const FieldPlace place = place_of(index);
  if (!place.found) return {};
  return field_at(record_bytes(recno), place);
}

std::string TableFile::read_field(int64_t recno, int index) const {
  return std::string(field_view(recno, index));
}

}  // namespace tabscope
