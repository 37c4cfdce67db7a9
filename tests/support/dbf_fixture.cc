/*
 * Makes the files and folders that tests work on, and reads them back. Tables start as
 * encode_dbf's valid output; odd_dbf takes that apart and joins it again with the requested
 * changes, and write_table puts the result on disk through write_bytes and write_new_file. Memo
 * files come from encode_dbt, whose block numbers dbt_blocks works out. Helpers that cannot go on
 * throw, mostly through fail, while write_new_file returns a Status. The rest runs shell commands
 * or forked children and hands back how they ended.
 */
#include "support/dbf_fixture.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "dbf/dbase3_rule.h"

namespace tabscope::test {
namespace {

// Reads errno, so call it straight after the system call that failed.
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

// The order matters: once setuid has given up root, the process may no longer change its groups.
// Returns true at once when it is not root, as there is nothing to drop.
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
  // An empty TMPDIR counts as unset. mkdtemp writes the final name over the X's in this string.
  std::string templ = std::string(base && *base ? base : "/tmp") + "/tabscope-test-XXXXXX";
  if (::mkdtemp(templ.data()) == nullptr) fail("mkdtemp " + templ);
  path_ = templ;
}

TempDir::~TempDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Without access to the top folder the walk below could not even begin.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // The walk enters a folder only on the next increment, so its permissions are back by then.
    // Symlinks are passed over, since the change would land on their target, perhaps outside this
    // directory.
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
  // Holds the old directory by descriptor rather than by name, so the way back works even if it is
  // renamed meanwhile.
  previous_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (previous_ < 0) fail("open .");
  // The destructor does not run when a constructor throws, so the descriptor is closed by hand
  // here.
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

// The width is split over two bytes, the high one where other types keep their decimals: 300 gives
// 44 and 1, as 1 * 256 + 44 = 300.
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
  write_bytes(path, odd_dbf(fields, rows, odd));
}

std::vector<uint8_t> odd_dbf(const std::vector<DbfField>& fields,
                             const std::vector<DbfRecord>& records, const DbfOddities& odd) {
  // The plain table is prefix, descriptors, one terminator byte, records and one end marker byte;
  // the steps below copy it piece by piece.
  const std::vector<uint8_t> plain = encode_dbf(fields, records);
  const auto descriptors_end =
      plain.begin() +
      static_cast<std::ptrdiff_t>(kDbfPrefixSize + fields.size() * kDbfDescriptorSize);
  std::vector<uint8_t> out(plain.begin(), plain.begin() + kDbfPrefixSize);
  if (odd.raw_descriptors.empty()) {
    out.insert(out.end(), plain.begin() + kDbfPrefixSize, descriptors_end);
  }
  for (const auto& d : odd.raw_descriptors) out.insert(out.end(), d.begin(), d.end());
  if (odd.terminator) out.push_back(*odd.terminator);
  // Taken before the records are added, so the default header length matches the bytes really
  // written, even with replaced descriptors or no terminator.
  const std::size_t header_length = out.size();
  // The records lie between the plain table's terminator and its end marker.
  out.insert(out.end(), descriptors_end + 1, plain.end() - 1);
  if (odd.end_marker) out.push_back(kDbfFileEnd);

  // The numbers are overwritten last and in place; they move no bytes, so a false count or length
  // leaves the rest of the table as it was.
  if (odd.version) out[kDbfVersionAt] = *odd.version;
  if (odd.date) {
    out[kDbfDateAt] = odd.date->year;
    out[kDbfDateAt + 1] = odd.date->month;
    out[kDbfDateAt + 2] = odd.date->day;
  }
  if (odd.record_count) put_le32(out, kDbfRecordCountAt, *odd.record_count);
  put_le16(out, kDbfHeaderLengthAt,
           odd.header_length.value_or(static_cast<uint16_t>(header_length)));
  if (odd.record_length) put_le16(out, kDbfRecordLengthAt, *odd.record_length);
  return out;
}

std::vector<uint32_t> dbt_blocks(const std::vector<std::string>& memos) {
  std::vector<uint32_t> blocks;
  // Block 0 is the file's header, so memos start at 1.
  uint32_t next = 1;
  for (const std::string& memo : memos) {
    blocks.push_back(next);
    // Rounds the memo and its two end bytes up to whole blocks: 510 bytes take one block of 512,
    // 511 take two, and an empty memo still takes one.
    next += static_cast<uint32_t>((memo.size() + 2 + kDbtBlockSize - 1) / kDbtBlockSize);
  }
  return blocks;
}

std::vector<uint8_t> encode_dbt(const std::vector<std::string>& memos) {
  const std::vector<uint32_t> blocks = dbt_blocks(memos);
  std::vector<uint8_t> out(kDbtBlockSize, 0);
  for (std::size_t i = 0; i < memos.size(); ++i) {
    // Pads the memo before with zeros up to this memo's block. This holds only while dbt_blocks
    // counts the same two end bytes as are added here.
    out.resize(blocks[i] * kDbtBlockSize, 0);
    out.insert(out.end(), memos[i].begin(), memos[i].end());
    out.push_back(kDbtMemoEnd);
    out.push_back(kDbtMemoEnd);
  }
  // Fills up the last block. Memos of 3 and 511 bytes start at blocks 1 and 2 and end at byte
  // 1537, so the file grows to 2048 and its next free block is 4.
  out.resize((out.size() + kDbtBlockSize - 1) / kDbtBlockSize * kDbtBlockSize, 0);
  // Block 0: the next free block, and the version byte of a dBASE III memo file.
  put_le32(out, kDbtNextBlockAt, static_cast<uint32_t>(out.size() / kDbtBlockSize));
  out[kDbtVersionAt] = kDbtVersion;
  return out;
}

ScreensView screens_view(std::span<const uint8_t> bytes, uint64_t file_size) {
  ScreensView view;
  const Result<TableHeader> decoded = decode_table_header(bytes, file_size);
  // The dBASE III rule is asked only about a header that decoded; otherwise the decoder's own
  // status stands in. Past the check below, `decoded` therefore holds a value.
  const Status rule = decoded.is_ok() ? dbase3_status(*decoded) : decoded.status();
  if (!rule.is_ok()) {
    view.fault = rule.detail() == kFieldType ? HeaderFault::kFieldType : HeaderFault::kNotDbase;
    view.reason = rule.reason();
    return view;
  }
  const TableHeader& h = *decoded;
  view.version = h.version;
  view.last_update = h.last_update;
  view.record_count = h.record_count;
  view.header_length = h.header_length;
  view.record_length = h.record_length;
  for (const TableField& f : h.fields) {
    view.fields.push_back({dbase3_name(f), f.type, f.length, f.decimals_byte});
    view.stored_names.push_back(f.stored_name.substr(0, kDbfNameBytes));
  }
  return view;
}

Status write_new_file(const std::string& path, std::span<const uint8_t> bytes) {
  Result<OpenFile> file = create_new_file(path, 0644);
  if (!file.is_ok()) return file.status();
  Status status = write_all(file->fd.get(), bytes, path);
  if (status.is_ok()) {
    // Some file systems report a failed write only on close, so its result counts as well.
    if (const int err = file->fd.close(); err != 0) status = Status::dos_from_errno(err, path);
  }
  // Still open (unless close itself failed), the inode cannot be reused meanwhile.
  if (!status.is_ok()) unlink_if_same(path, file->id());
  return status;
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  const Status status = write_new_file(path, bytes);
  if (!status.is_ok()) throw std::runtime_error("cannot write " + path + ": " + status.text());
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("open " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t stored_le(const std::vector<uint8_t>& bytes, std::size_t at, int count) {
  uint32_t v = 0;
  // Goes from the highest byte down: 2Ch 01h gives 1, then 1 * 256 + 44 = 300. Reading past the
  // end throws std::out_of_range through at().
  for (int i = count - 1; i >= 0; --i) v = v << 8 | bytes.at(at + i);
  return v;
}

bool exists(const std::string& path) {
  struct stat st {};
  // lstat looks at the name itself and does not follow a symlink.
  return ::lstat(path.c_str(), &st) == 0;
}

ShellRun run_shell(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) fail("popen " + command);
  ShellRun run;
  char buf[512];
  while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) run.out.append(buf, n);
  // A raw wait status, not an exit code: take it apart with WIFEXITED and WEXITSTATUS.
  run.status = ::pclose(pipe);
  return run;
}

int run_in_child(const std::function<int()>& body, bool as_nobody) {
  const pid_t child = ::fork();
  if (child < 0) fail("fork");
  if (child == 0) {
    // _exit skips exit handlers, static destructors and the flushing of stdio, so the child
    // neither repeats the parent's buffered output nor cleans up what the parent still uses.
    if (as_nobody && !drop_root()) ::_exit(125);
    ::_exit(body());
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    // A signal handled during the wait only interrupts it, so the wait starts again.
    if (errno != EINTR) fail("waitpid");
  }
  // A child killed by signal 9 gives 137. A body that returns 137 or 125 itself cannot be told
  // apart from a kill or a failed drop_root.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tabscope::test
