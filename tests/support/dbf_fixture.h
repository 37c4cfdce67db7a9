// Fixture tables and folders for tests: a temporary directory that is removed with
// everything in it, a scoped change of the working directory, and tables written with
// the project's own dBASE III writer (plain, or made malformed on purpose).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/posix_file.h"
#include "dbf/dbf_writer.h"
#include "dbf/table_header.h"
#include "dbf/tables.h"

namespace tabscope::test {

// A new empty directory under $TMPDIR (or /tmp), removed with its contents on
// destruction (permissions a test took away are given back first).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // `path()` + "/" + `name`.
  std::string file(std::string_view name) const;

 private:
  std::string path_;
};

// Makes `dir` the working directory until the object goes, then returns to the one
// before. Throws std::runtime_error when either change fails.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::string& dir);
  ~ScopedChdir();
  ScopedChdir(const ScopedChdir&) = delete;
  ScopedChdir& operator=(const ScopedChdir&) = delete;

 private:
  int previous_ = -1;
};

// Settings that make a table differ from the plain, valid one the project's writer makes
// (encode_dbf). Everything left unset gives that plain table.
struct DbfOddities {
  std::optional<uint8_t> version;         // default 03h, or 83h when a field is M
  std::optional<DbfDate> date;            // default today
  std::optional<uint32_t> record_count;   // default the number of records given
  std::optional<uint16_t> header_length;  // default the bytes actually written
  std::optional<uint16_t> record_length;  // default 1 + the field widths
  // Written after the descriptors; nullopt writes none (the header then ends with the
  // last descriptor).
  std::optional<uint8_t> terminator = kDbfDescriptorEnd;
  // When not empty, written in place of the descriptors encoded from the fields (the
  // fields still shape the records).
  std::vector<std::array<uint8_t, kDbfDescriptorSize>> raw_descriptors;
  bool end_marker = true;  // 1Ah after the last record
};

// The table encode_dbf makes of `fields` and `records`, then changed as `odd` says: the
// descriptors and the terminator replaced, the prefix's numbers overwritten, the end
// marker dropped.
std::vector<uint8_t> odd_dbf(const std::vector<DbfField>& fields,
                             const std::vector<DbfRecord>& records, const DbfOddities& odd);

// A minimal dBASE III memo file holding `memos`, one after another from block 1, each
// ended by two 1Ah bytes and padded to whole 512-byte blocks.
std::vector<uint8_t> encode_dbt(const std::vector<std::string>& memos);
// The block number of each memo in encode_dbt(memos), for the M fields of the table.
std::vector<uint32_t> dbt_blocks(const std::vector<std::string>& memos);

// Shorthand for a field: `{"NAME", 'C', 10}`, `{"PRICE", 'N', 8, 2}`. A character field
// wider than 255 bytes is `wide_char_field("NOTES", 300)`.
using FixtureField = DbfField;
DbfField wide_char_field(std::string name, int width);

// Writes a table with `fields` and `records` records to `path`, which must not exist.
// Records hold short sample values that fit their fields (memo fields point nowhere).
// `odd` makes the table malformed or unusual (see DbfOddities). Throws
// std::runtime_error when the file cannot be written.
void write_table(const std::string& path, const std::vector<DbfField>& fields, uint32_t records = 0,
                 const DbfOddities& odd = {});

// How the screens take a header (see dbase3_status): shown, refused as no dBASE III
// table, or refused for a field's type.
enum class HeaderFault { kNone, kNotDbase, kFieldType };

// What the screens see of the header in `bytes` (the start of a file of `file_size`
// bytes): its figures and each field as a descriptor by its dBASE III name (see
// dbase3_name), as the program's reader and its rule give them; the fields are set only
// when `fault` is kNone, `reason` only when it is not.
struct ScreensView {
  HeaderFault fault = HeaderFault::kNone;
  std::string reason;
  uint8_t version = 0;
  DbfDate last_update;
  uint32_t record_count = 0;
  uint16_t header_length = 0;
  uint16_t record_length = 0;
  std::vector<DbfField> fields;
  std::vector<std::string> stored_names;  // as stored, up to the first NUL
};
ScreensView screens_view(std::span<const uint8_t> bytes, uint64_t file_size);

// Whether a table is open in the current work area of `tables`: only then has it a
// current record.
inline bool has_table(const Tables& tables) {
  return tables.recno() > 0;
}

// Creates `path` (mode 0644 less the umask), which must not exist (not even as a
// symlink), writes all of `bytes` and closes it. On any failure the file it created is
// removed again (only while the name still refers to it) and the DOS error names `path`.
Status write_new_file(const std::string& path, std::span<const uint8_t> bytes);
// Writes exactly `bytes` to the new file `path`; throws std::runtime_error on failure.
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The whole content of `path`; throws std::runtime_error when it cannot be read.
std::vector<uint8_t> read_bytes(const std::string& path);
// The little-endian number of `count` bytes (up to 4) at `at` in `bytes`: the tests' own
// reader of a file's stored figures, apart from the program's decoder.
uint32_t stored_le(const std::vector<uint8_t>& bytes, std::size_t at, int count);
// Whether the name `path` exists as anything (a dangling symlink too).
bool exists(const std::string& path);

// What a shell command printed (standard output) and its wait status as pclose gives it.
struct ShellRun {
  int status = -1;
  std::string out;
};
// Runs `command` with /bin/sh and collects its output; throws std::runtime_error when
// it cannot be started.
ShellRun run_shell(const std::string& command);

// Runs `body` in a forked child and returns its result (the child's exit code; 128 + the
// signal when it was killed). With `as_nobody`, a child running as root first gives up
// root for the user "nobody", so that permission bits apply to it (tests run as root in
// CI); a child that cannot do so returns 125. Keep gtest assertions out of `body`.
int run_in_child(const std::function<int()>& body, bool as_nobody = false);

}  // namespace tabscope::test
