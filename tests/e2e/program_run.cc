/*
 * Starts tabscope in a pseudo-terminal, reads its screens back as text, and compares folders
 * before and after a run. The screen readers rest on `cells_text`, and the drivers poll them
 * through `wait_until`, so a key is followed by a wait for what it should bring up. Directory
 * listings come from `names_in`, whose unsorted order matters: the position of a name is the
 * number of Downs that reaches it. In the fixture, `launch` notes the folder before the program
 * runs, and `TearDown` compares that note with what is there at the end.
 */
#include "e2e/program_run.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "support/as_nobody.h"

namespace tabscope::e2e {

namespace {

// Lets a symlink's target or the word for another kind of entry be stored and compared as
// `FolderEntry::bytes`, like a file's content.
std::vector<uint8_t> tag(const std::string& text) {
  return {text.begin(), text.end()};
}

// The names in `dir` in the order the directory gives them, without "." and "..".
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) throw std::runtime_error("cannot read " + dir);
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

// The dot and three letters must be the last four characters: in "A.dbf" the size is 5 and the
// last dot is at 1, which leaves 4.
bool has_dbf_extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.size() - dot != 4) return false;
  std::string ext = name.substr(dot + 1);
  // `toupper` is undefined for negative values, which a plain char can hold in a UTF-8 name, hence
  // the cast to unsigned char.
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == "DBF";
}

// Works from the highest byte down: 61h 01h with size 2 gives 01h, then 0161h, which is 353.
// `size` may be at most 4, and `at()` throws when the file is too short to hold the number.
uint32_t little_endian(const std::vector<uint8_t>& bytes, std::size_t at, int size) {
  uint32_t value = 0;
  for (int k = size - 1; k >= 0; --k) value = value << 8 | bytes.at(at + k);
  return value;
}

// The fields of a table, as the fixture writer takes them.
std::vector<DbfField> dbf_fields(const std::vector<ShownField>& fields) {
  std::vector<DbfField> out;
  for (const ShownField& f : fields) {
    // Length and decimals become one byte each, so values above 255 would wrap.
    out.push_back({f.name, f.type, static_cast<uint8_t>(f.len), static_cast<uint8_t>(f.dec)});
  }
  return out;
}

}  // namespace

// No command is needed to learn the reason, so `argv` is empty and only `why_not` is read.
std::string why_nobody_cannot_run(const std::string& dir) {
  return test::as_nobody({}, TABSCOPE_BIN, dir).why_not;
}

std::vector<std::string> nobodys_argv(const std::vector<std::string>& argv,
                                      const std::string& dir) {
  test::AsNobody run = test::as_nobody(argv, TABSCOPE_BIN, dir);
  if (!run.why_not.empty()) {
    throw std::runtime_error("a test runs tabscope as nobody without skipping first: " +
                             run.why_not);
  }
  return std::move(run.argv);
}

// The command line is built from the outside in, each wrapper running what follows it. A limit of
// 4096 with "HUP" ignored gives: prlimit --fsize=4096:4096 env --ignore-signal=HUP, then
// `run_through`, tabscope and its arguments.
std::unique_ptr<PtyTerminal> start_tabscope(const Launch& launch) {
  PtyOptions options{.argv = {},
                     .term = launch.term,
                     .lang = launch.lang,
                     .env = launch.env,
                     .cwd = launch.dir,
                     .rows = launch.rows,
                     .cols = launch.cols,
                     .job_control = launch.job_control};
  if (launch.file_size_limit) {
    // The same number serves as soft and hard limit; with a soft limit alone the program could
    // raise it again.
    const std::string limit = std::to_string(*launch.file_size_limit);
    options.argv.insert(options.argv.end(),
                        {system_program("prlimit"), "--fsize=" + limit + ":" + limit});
  }
  if (!launch.ignored_signals.empty()) {
    options.argv.insert(options.argv.end(),
                        {system_program("env"), "--ignore-signal=" + launch.ignored_signals});
  }
  if (!launch.run_through.empty()) {
    // Only the first word names a program to look up; the others are passed on as they are.
    options.argv.push_back(system_program(launch.run_through.front()));
    options.argv.insert(options.argv.end(), launch.run_through.begin() + 1,
                        launch.run_through.end());
  }
  options.argv.push_back(TABSCOPE_BIN);
  options.argv.insert(options.argv.end(), launch.args.begin(), launch.args.end());
  // This comes last because `nobodys_argv` takes the complete command, wrappers included. It
  // throws before a terminal is made.
  if (launch.as_nobody) options.argv = nobodys_argv(options.argv, launch.dir);
  return std::make_unique<PtyTerminal>(options);
}

std::string trimmed(std::string s) {
  const std::size_t end = s.find_last_not_of(' ');
  // With nothing but blanks `end` is npos and the whole string is erased; the second search then
  // finds nothing either, and the result is "".
  s.erase(end == std::string::npos ? 0 : end + 1);
  const std::size_t start = s.find_first_not_of(' ');
  return start == std::string::npos ? "" : s.substr(start);
}

// Columns past the right edge are left out, so the text can have fewer than `n` characters. Its
// size in bytes can exceed `n`, since one glyph may take several bytes.
std::string cells_text(const PtyTerminal& pty, int row, int col, int n) {
  std::string out;
  for (int c = col; c < col + n && c < pty.cols(); ++c) out += utf8(pty.cell(row, c).glyph);
  return out;
}

bool picker_shown(const PtyTerminal& pty) {
  return cells_text(pty, kHintRow, 0, static_cast<int>(kHint.size())) == kHint;
}

std::vector<std::string> listed_names(const PtyTerminal& pty) {
  std::vector<std::string> names;
  for (int r = kFirstListRow; r <= kLastListRow; ++r) {
    // Blank rows are skipped, so at most the 14 names in the frame come back, never those scrolled
    // out of it.
    std::string name = trimmed(cells_text(pty, r, 31, 19));
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

bool report_shown(const PtyTerminal& pty) {
  // Both ends of the row are checked, so a row painted only in part does not count as a report.
  return cells_text(pty, 0, 60, static_cast<int>(kQuit.size())) == kQuit &&
         cells_text(pty, 0, 0, static_cast<int>(kProcLine.size())) == kProcLine;
}

std::string report_message(const PtyTerminal& pty) {
  if (!report_shown(pty)) return "";
  const std::string row = cells_text(pty, 0, 0, 60);
  // The prefix is 19 ASCII characters, so byte and column agree here: with line number 12 the
  // digits are at 19 and 20 and the message starts at 21.
  std::size_t at = kProcLine.size();
  const std::size_t digits = at;
  while (at < row.size() && std::isdigit(static_cast<unsigned char>(row[at]))) ++at;
  if (at == digits) return "";
  std::string message = row.substr(at);
  // For a blank message `find_last_not_of` gives npos, and npos + 1 wraps to 0, which yields "".
  return message.substr(0, message.find_last_not_of(' ') + 1);
}

bool reply_prompt_shown(const PtyTerminal& pty) {
  return cells_text(pty, kBottomRow, 58, static_cast<int>(kPrompt.size())) == kPrompt;
}

std::string summary_text(const PtyTerminal& pty) {
  return trimmed(cells_text(pty, kBottomRow, 0, 46));
}

// Numbers are right-aligned in 4, 3 and 6 places, and one that does not fit becomes asterisks: 38
// gives "  38", 12345 gives "****". The line is then 45 characters long and fits the 46 cells that
// `summary_text` reads.
std::string summary(int total, int memo, const std::string& records) {
  auto right = [](const std::string& t, std::size_t w) {
    return t.size() > w ? std::string(w, '*') : std::string(w - t.size(), ' ') + t;
  };
  return "Bytes Used: " + right(std::to_string(total), 4) + " Plus " +
         right(std::to_string(memo), 3) + " Memo Bytes   " + right(records, 6);
}

std::unique_ptr<PtyTerminal> start_at_picker(const Launch& launch) {
  auto pty = start_tabscope(launch);
  // The hint alone is not enough: a name must be listed too, so that a following Enter has
  // something to choose.
  if (!pty->wait_until([&] { return picker_shown(*pty) && !listed_names(*pty).empty(); })) {
    return nullptr;
  }
  return pty;
}

bool pick_first(PtyTerminal& pty) {
  pty.key(Key::kEnter);
  return pty.wait_until([&] { return report_shown(pty) || reply_prompt_shown(pty); });
}

bool pick_named(PtyTerminal& pty, const std::string& shown) {
  std::vector<std::string> listed;
  const bool found = pty.wait_until([&] {
    // `listed` keeps the names from the last poll, the one that succeeded, and the Downs are
    // counted from it: the third name takes two. The bar must still be on the first name.
    listed = listed_names(pty);
    return picker_shown(pty) && std::find(listed.begin(), listed.end(), shown) != listed.end();
  });
  if (!found) return false;
  const auto at = std::find(listed.begin(), listed.end(), shown);
  for (auto i = listed.begin(); i != at; ++i) pty.key(Key::kDown);
  return pick_first(pty);
}

bool ignore_reports(PtyTerminal& pty, std::vector<std::string>& messages) {
  // The bound keeps a program that reports without end from holding up the test.
  for (int n = 0; n < 8; ++n) {
    if (reply_prompt_shown(pty)) return true;
    // Row 0 is noted before the key is sent, because only a change in it tells the next report
    // from the one just answered.
    const std::string row0 = pty.row_text(0);
    messages.push_back(report_message(pty));
    pty.send("i");
    const bool moved = pty.wait_until(
        [&] { return reply_prompt_shown(pty) || (report_shown(pty) && pty.row_text(0) != row0); });
    if (!moved) return false;
  }
  return false;
}

int exit_code(PtyTerminal& pty) {
  const std::optional<ExitStatus> status = pty.wait_exit();
  if (!status) return -1;
  // Signal 15 gives 143, as a shell would report it.
  return status->signaled ? 128 + status->code : status->code;
}

int answer_no(PtyTerminal& pty) {
  pty.send("n");
  return exit_code(pty);
}

void PrintTo(const FolderEntry& entry, std::ostream* os) {
  *os << entry.bytes.size() << " bytes, inode " << entry.inode;
}

FolderContents folder_contents(const std::string& dir) {
  namespace fs = std::filesystem;
  FolderContents contents;
  for (const std::string& name : names_in(dir)) {
    const std::string path = dir + "/" + name;
    struct stat st {};
    // `lstat` describes the link itself, so a dangling link is recorded too instead of failing.
    // Modes, owners and times are not kept, so a change in those alone does not show.
    if (::lstat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
    FolderEntry& entry = contents[name];
    entry.inode = st.st_ino;
    if (S_ISREG(st.st_mode)) {
      entry.bytes = tabscope::test::read_bytes(path);
    } else if (S_ISLNK(st.st_mode)) {
      entry.bytes = tag("-> " + fs::read_symlink(path).string());
    } else {
      entry.bytes = tag("<other>");
    }
  }
  return contents;
}

::testing::AssertionResult same_folder(const FolderContents& before, const FolderContents& now) {
  if (now == before) return ::testing::AssertionSuccess();
  std::ostringstream why;
  // This pass finds new and changed names, the next one those that are gone. With A and B before,
  // and a rewritten B and a C now, the lines are: changed B, new C, gone A.
  for (const auto& [name, entry] : now) {
    const auto was = before.find(name);
    if (was == before.end()) {
      why << "  new: " << name << "\n";
    } else if (was->second != entry) {
      why << "  changed: " << name << "\n";
    }
  }
  for (const auto& [name, entry] : before) {
    if (now.count(name) == 0) why << "  gone: " << name << "\n";
  }
  return ::testing::AssertionFailure() << "the folder changed:\n" << why.str();
}

std::vector<std::string> dbf_names(const std::string& dir) {
  std::vector<std::string> names;
  for (const std::string& name : names_in(dir)) {
    struct stat st {};
    if (name[0] == '.' || !has_dbf_extension(name)) continue;
    // `stat` follows links, so a link to a table is listed while a dangling one fails here. A
    // directory called ARCHIVE.DBF is dropped by the regular-file check.
    if (::stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      names.push_back(name);
    }
  }
  return names;
}

ShownTable read_shown_table(const std::string& path, const std::string& fname) {
  const std::vector<uint8_t> bytes = tabscope::test::read_bytes(path);
  ShownTable table{fname, {}, little_endian(bytes, 4, 4)};
  const std::size_t header_end = static_cast<std::size_t>(little_endian(bytes, 8, 2));
  // Descriptors are 32 bytes each, after a 32-byte header start. With two fields and a header of
  // 97 bytes, 32 and 64 are read, and 96 stops the loop because 128 is past the end. The 0Dh check
  // ends the list when the header has more room after it.
  for (std::size_t at = 32; at + 32 <= header_end && bytes.at(at) != 0x0D; at += 32) {
    std::string name;
    for (std::size_t k = 0; k < 11 && bytes[at + k] != 0; ++k) {
      name += static_cast<char>(bytes[at + k]);
    }
    table.fields.push_back(
        {name, static_cast<char>(bytes[at + 11]), bytes[at + 16], bytes[at + 17]});
  }
  return table;
}

// Call it before the program is launched: a table written later would count as a change to the
// folder.
ShownTable ProgramTest::add_table(const std::string& name, const std::vector<ShownField>& fields,
                                  uint32_t records, bool with_memo_file,
                                  const test::DbfOddities& odd) {
  tabscope::test::write_table(dir_.file(name), dbf_fields(fields), records, odd);
  const bool has_memo =
      std::any_of(fields.begin(), fields.end(), [](const ShownField& f) { return f.type == 'M'; });
  if (has_memo && with_memo_file) {
    const std::string base = name.substr(0, name.rfind('.'));
    tabscope::test::write_bytes(dir_.file(base + ".DBT"), test::encode_dbt({}));
  }
  // When `odd` puts another record count in the header, that count is returned, not the number of
  // records asked for.
  return {name, fields, odd.record_count.value_or(records)};
}

void ProgramTest::set_terminal(std::string term, std::string lang, std::string terminfo) {
  term_ = std::move(term);
  lang_ = std::move(lang);
  terminfo_ = std::move(terminfo);
}

void ProgramTest::launch(const Scheme& scheme) {
  before_ = folder_contents(dir());
  // Set before the start, so that `TearDown` checks the folder even if starting throws.
  started_ = true;
  Launch how{.dir = dir(), .term = term_, .lang = lang_};
  // The colour terminal is made monochrome by NO_COLOR; other terminals are what they are.
  if (scheme.look == Look::kMono && term_ == "xterm-256color") how.env = {{"NO_COLOR", "1"}};
  // Appended only now because the NO_COLOR assignment above replaces the whole list.
  if (!terminfo_.empty()) how.env.push_back({"TERMINFO", terminfo_});
  pty_ = start_tabscope(how);
}

::testing::AssertionResult ProgramTest::start(const Scheme& scheme) {
  launch(scheme);
  return wait_for_screen(*pty_, picker_screen(scheme, dbf_names(dir()), 0, 0), scheme.look);
}

void ProgramTest::remove_file(const std::string& name) {
  if (::unlink(dir_.file(name).c_str()) != 0) throw std::runtime_error("cannot remove " + name);
  // Without this `TearDown` would report the file as gone. A failed unlink throws first and leaves
  // the note as it was.
  before_.erase(name);
}

// Takes the name on disk, not the shortened one on screen, and sends the keys without waiting. A
// failed assertion ends only this method, not the test that called it.
void ProgramTest::choose(const std::string& name) {
  const std::vector<std::string> names = dbf_names(dir());
  const auto at = std::find(names.begin(), names.end(), name);
  ASSERT_NE(at, names.end()) << name << " is not listed";
  for (auto k = names.begin(); k != at; ++k) pty_->key(Key::kDown);
  pty_->key(Key::kEnter);
}

void ProgramTest::expect_exit(int code) {
  const std::optional<ExitStatus> status = pty_->wait_exit();
  // Leaves here when the wait ran out, since `status` is then empty and must not be read below.
  ASSERT_TRUE(status) << "still running:\n" << pty_->screen_text();
  EXPECT_FALSE(status->signaled) << "killed by signal " << status->code;
  EXPECT_EQ(status->code, code);
  EXPECT_TRUE(same_modes(pty_->modes(), pty_->initial_modes()))
      << "the terminal modes were not restored";
}

::testing::AssertionResult ProgramTest::folder_as_before() const {
  return same_folder(before_, folder_contents(dir()));
}

void ProgramTest::TearDown() {
  // A wait of zero only asks whether the program has already ended.
  if (pty_ && !pty_->wait_exit(std::chrono::milliseconds(0))) {
    ADD_FAILURE() << "tabscope still runs at the end of the test:\n" << pty_->screen_text();
  }
  pty_.reset();
  // Without a launch `before_` is still empty, and tables the test wrote would all be reported as
  // new.
  if (started_) {
    EXPECT_TRUE(folder_as_before());
  }
}

}  // namespace tabscope::e2e
