#include "e2e/program_run.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

namespace tabscope::e2e {

namespace {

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

bool has_dbf_extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.size() - dot != 4) return false;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == "DBF";
}

uint32_t little_endian(const std::vector<uint8_t>& bytes, std::size_t at, int size) {
  uint32_t value = 0;
  for (int k = size - 1; k >= 0; --k) value = value << 8 | bytes.at(at + k);
  return value;
}

// The fields of a table, as the fixture writer takes them.
std::vector<DbfField> dbf_fields(const std::vector<ShownField>& fields) {
  std::vector<DbfField> out;
  for (const ShownField& f : fields) {
    out.push_back({f.name, f.type, static_cast<uint8_t>(f.len), static_cast<uint8_t>(f.dec)});
  }
  return out;
}

}  // namespace

FolderContents folder_contents(const std::string& dir) {
  FolderContents contents;
  for (const std::string& name : names_in(dir)) {
    const std::string path = dir + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
    contents[name] = S_ISREG(st.st_mode) ? tabscope::test::read_bytes(path) : tag("<other>");
  }
  return contents;
}

std::vector<std::string> dbf_names(const std::string& dir) {
  std::vector<std::string> names;
  for (const std::string& name : names_in(dir)) {
    struct stat st {};
    if (name[0] == '.' || !has_dbf_extension(name)) continue;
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

ShownTable ProgramTest::add_table(const std::string& name, const std::vector<ShownField>& fields,
                                  uint32_t records, bool with_memo_file, const DbfOddities& odd) {
  tabscope::test::write_table(dir_.file(name), dbf_fields(fields), records, odd);
  const bool has_memo =
      std::any_of(fields.begin(), fields.end(), [](const ShownField& f) { return f.type == 'M'; });
  if (has_memo && with_memo_file) {
    const std::string base = name.substr(0, name.rfind('.'));
    tabscope::test::write_bytes(dir_.file(base + ".DBT"), encode_dbt({}));
  }
  return {name, fields, odd.record_count.value_or(records)};
}

void ProgramTest::set_terminal(std::string term, std::string lang) {
  term_ = std::move(term);
  lang_ = std::move(lang);
}

void ProgramTest::launch(const Scheme& scheme) {
  before_ = folder_contents(dir());
  started_ = true;
  PtyOptions options{.argv = {TABSCOPE_BIN}, .term = term_, .lang = lang_, .cwd = dir()};
  // The colour terminal is made monochrome by NO_COLOR; other terminals are what they are.
  if (scheme.look == Look::kMono && term_ == "xterm-256color") options.env = {{"NO_COLOR", "1"}};
  pty_ = std::make_unique<PtyTerminal>(options);
}

::testing::AssertionResult ProgramTest::start(const Scheme& scheme) {
  launch(scheme);
  return wait_for_screen(*pty_, picker_screen(scheme, dbf_names(dir()), 0, 0), scheme.look);
}

void ProgramTest::remove_file(const std::string& name) {
  if (::unlink(dir_.file(name).c_str()) != 0) throw std::runtime_error("cannot remove " + name);
  before_.erase(name);
}

void ProgramTest::choose(const std::string& name) {
  const std::vector<std::string> names = dbf_names(dir());
  const auto at = std::find(names.begin(), names.end(), name);
  ASSERT_NE(at, names.end()) << name << " is not listed";
  for (auto k = names.begin(); k != at; ++k) pty_->key(Key::kDown);
  pty_->key(Key::kEnter);
}

void ProgramTest::expect_exit(int code) {
  const std::optional<ExitStatus> status = pty_->wait_exit();
  ASSERT_TRUE(status) << "still running:\n" << pty_->screen_text();
  EXPECT_FALSE(status->signaled) << "killed by signal " << status->code;
  EXPECT_EQ(status->code, code);
  const termios now = pty_->modes();
  const termios& was = pty_->initial_modes();
  EXPECT_TRUE(now.c_iflag == was.c_iflag && now.c_oflag == was.c_oflag &&
              now.c_lflag == was.c_lflag && std::equal(now.c_cc, now.c_cc + NCCS, was.c_cc))
      << "the terminal modes were not restored";
}

::testing::AssertionResult ProgramTest::folder_as_before() const {
  const FolderContents now = folder_contents(dir());
  if (now == before_) return ::testing::AssertionSuccess();
  std::ostringstream why;
  for (const auto& [name, bytes] : now) {
    const auto was = before_.find(name);
    if (was == before_.end()) {
      why << "  new: " << name << "\n";
    } else if (was->second != bytes) {
      why << "  changed: " << name << "\n";
    }
  }
  for (const auto& [name, bytes] : before_) {
    if (now.count(name) == 0) why << "  gone: " << name << "\n";
  }
  return ::testing::AssertionFailure() << "the folder changed:\n" << why.str();
}

void ProgramTest::TearDown() {
  if (pty_ && !pty_->wait_exit(std::chrono::milliseconds(0))) {
    ADD_FAILURE() << "tabscope still runs at the end of the test:\n" << pty_->screen_text();
  }
  pty_.reset();
  if (started_) {
    EXPECT_TRUE(folder_as_before());
  }
}

}  // namespace tabscope::e2e
