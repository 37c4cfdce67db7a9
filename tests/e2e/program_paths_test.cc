// `tabscope FOLDER` and `tabscope TABLE` through the real binary, started from another
// folder: a folder is worked in as if tabscope were started there; a table is shown at
// once and Y then lists its folder; a path that is no place to start is one line on
// standard error and exit 1 before the terminal is touched; two paths are a usage error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/dbf_fixture.h"

namespace tabscope::e2e {
namespace {

using test::TempDir;

const std::vector<ShownField> kOrders = {{"ORDER_NO", 'N', 8}, {"CUSTOMER", 'C', 30}};
const std::vector<ShownField> kRoads = {{"NAME", 'C', 40}, {"OPENED", 'D', 8}};

// A folder of its own for each run: data/ holds the tables (ORDERS.DBF, roads.dbf, a FIFO
// PIPE.DBF and a folder X.DBF with INNER.DBF in it); the program starts in work/, which
// holds no table, so whatever it lists or shows comes from the path it was given.
class ProgramPaths : public ::testing::Test {
 protected:
  ProgramPaths() {
    for (const char* sub : {"data", "data/X.DBF", "work"}) {
      EXPECT_EQ(::mkdir(dir_.file(sub).c_str(), 0777), 0);
      EXPECT_EQ(::chmod(dir_.file(sub).c_str(), 0777), 0);  // whatever the umask
    }
    EXPECT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    write("data/ORDERS.DBF", kOrders, 12);
    write("data/roads.dbf", kRoads, 3);
    write("data/X.DBF/INNER.DBF", kRoads, 1);
    EXPECT_EQ(::mkfifo(dir_.file("data/PIPE.DBF").c_str(), 0644), 0);
  }

  void write(const std::string& name, const std::vector<ShownField>& fields, uint32_t records) {
    std::vector<DbfField> dbf;
    for (const ShownField& f : fields) {
      dbf.push_back({f.name, f.type, static_cast<uint8_t>(f.len), static_cast<uint8_t>(f.dec)});
    }
    test::write_table(dir_.file(name), dbf, records);
  }

  std::string path(const std::string& name) const { return dir_.file(name); }
  std::string work() const { return dir_.file("work"); }

  TempDir dir_;
};

// What a path must start: the list of a folder, or a table's structure and then the
// list of its folder.
struct Started {
  const char* label;
  std::vector<std::string> args;  // relative to work/
  std::string listed;             // the folder whose tables are listed (under the test folder)
  std::string table = "";         // the name in the heading, when a table is shown first
  std::vector<ShownField> fields = {};
  int64_t records = 0;
};

void PrintTo(const Started& c, std::ostream* os) {
  *os << c.label;
}

class ProgramPathStarts : public ProgramPaths, public ::testing::WithParamInterface<Started> {};

TEST_P(ProgramPathStarts, WorkInTheFolderNamed) {
  const Started& c = GetParam();
  const auto before = folder_contents(path(c.listed));
  auto pty = start_tabscope({.dir = work(), .args = c.args});
  const ExpectedScreen list = picker_screen(kColorScheme, dbf_names(path(c.listed)), 0, 0);
  if (!c.table.empty()) {
    const ShownTable shown{c.table, c.fields, c.records};
    ASSERT_TRUE(wait_for_screen(*pty, structure_screen(kColorScheme, shown, 1), Look::kColor));
    pty->send("y");
  }
  ASSERT_TRUE(wait_for_screen(*pty, list, Look::kColor));
  pty->key(Key::kEscape);
  EXPECT_EQ(exit_code(*pty), 0);
  EXPECT_TRUE(same_modes(pty->modes(), pty->initial_modes()));
  EXPECT_TRUE(same_folder(before, folder_contents(path(c.listed))));
  EXPECT_TRUE(folder_contents(work()).empty()) << "the scratch table goes to the folder named";
}

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramPathStarts,
    ::testing::Values(
        Started{"Folder", {"../data"}, "data"}, Started{"FolderWithSlash", {"../data/"}, "data"},
        Started{"FolderNamedLikeATable", {"../data/X.DBF"}, "data/X.DBF"},
        Started{"Table", {"../data/ORDERS.DBF"}, "data", "ORDERS.DBF", kOrders, 12},
        Started{"TableWithoutExtension", {"../data/ORDERS"}, "data", "ORDERS.DBF", kOrders, 12},
        Started{"TableInOtherCase", {"../data/Roads.DBF"}, "data", "roads.dbf", kRoads, 3},
        Started{
            "TableInOtherCaseWithoutExtension", {"../data/ROADS"}, "data", "roads.dbf", kRoads, 3},
        Started{
            "TableAfterDashes", {"--", "../data/orders.dbf"}, "data", "ORDERS.DBF", kOrders, 12}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ProgramPaths, NAtTheFirstTableQuits) {
  auto pty = start_tabscope({.dir = work(), .args = {path("data/orders")}});
  ASSERT_TRUE(wait_for_screen(*pty, structure_screen(kColorScheme, {"ORDERS.DBF", kOrders, 12}, 1),
                              Look::kColor));
  EXPECT_EQ(answer_no(*pty), 0);
}

// The files `binary` loads (ldd's list), as absolute paths.
std::vector<std::string> libraries_of(const std::string& binary) {
  const test::ShellRun ldd = test::run_shell("ldd '" + binary + "'");
  std::vector<std::string> found;
  std::istringstream lines(ldd.out);
  for (std::string word; lines >> word;) {
    if (word.front() == '/') found.push_back(word);
  }
  return found;
}

// Copies `from` to the same path under `root`.
void copy_into(const std::string& root, const std::string& from) {
  namespace fs = std::filesystem;
  const fs::path to = fs::path(root) / fs::path(from).relative_path();
  fs::create_directories(to.parent_path());
  fs::copy_file(fs::canonical(from), to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read |
                          fs::perms::group_exec | fs::perms::others_exec);
}

// A table in the root folder named from another folder (`tabscope /ORDERS.DBF`) is shown,
// and its folder is "/", which Y lists and the scratch table is made in. Run in a root
// of its own (chroot, which takes root) that holds the program, what it loads, its
// terminal's entry, its locale's character set and the table.
TEST_F(ProgramPaths, ATableInTheRootFolderStartsThere) {
  if (::geteuid() != 0) GTEST_SKIP() << "a root folder of its own takes chroot, which takes root";
  const std::string root = path("root");
  ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((root + "/here").c_str(), 0755), 0);
  for (const std::string& file : libraries_of(TABSCOPE_BIN)) copy_into(root, file);
  for (const std::string& file : libraries_of(system_program("env"))) copy_into(root, file);
  copy_into(root, TABSCOPE_BIN);
  copy_into(root, system_program("env"));
  for (const std::string file :
       {"/lib/terminfo/x/xterm-256color", "/usr/lib/locale/C.utf8/LC_CTYPE"}) {
    if (!test::exists(file)) GTEST_SKIP() << "no " << file << " to copy";
    copy_into(root, file);
  }
  write("root/ORDERS.DBF", kOrders, 12);
  const auto before = folder_contents(root);
  auto pty =
      start_tabscope({.dir = work(),
                      .args = {"/ORDERS.DBF"},
                      .run_through = {"chroot", root, system_program("env"), "-C", "/here"}});
  ASSERT_TRUE(wait_for_screen(*pty, structure_screen(kColorScheme, {"ORDERS.DBF", kOrders, 12}, 1),
                              Look::kColor));
  pty->send("y");
  ASSERT_TRUE(
      wait_for_screen(*pty, picker_screen(kColorScheme, {"ORDERS.DBF"}, 0, 0), Look::kColor));
  pty->key(Key::kEscape);
  EXPECT_EQ(exit_code(*pty), 0);
  EXPECT_TRUE(same_folder(before, folder_contents(root)));
  EXPECT_TRUE(folder_contents(root + "/here").empty()) << "the scratch table goes to /";
}

// Run as "nobody", so that the folder's permission bits apply: the scratch table is made
// in the table's folder, not in the one tabscope was started in.
TEST_F(ProgramPaths, TheScratchTableIsMadeInTheTablesFolder) {
  ASSERT_EQ(::chmod(work().c_str(), 0555), 0);
  if (const std::string why = why_nobody_cannot_run(work()); !why.empty()) GTEST_SKIP() << why;
  {
    auto pty = start_tabscope({.dir = work(), .as_nobody = true, .args = {"../data/ORDERS.DBF"}});
    ASSERT_TRUE(wait_for_screen(
        *pty, structure_screen(kColorScheme, {"ORDERS.DBF", kOrders, 12}, 1), Look::kColor));
    EXPECT_EQ(answer_no(*pty), 0);
  }
  ASSERT_EQ(::chmod(work().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(path("data").c_str(), 0555), 0);
  const auto before = folder_contents(path("data"));
  auto pty = start_tabscope({.dir = work(), .as_nobody = true, .args = {"../data/ORDERS.DBF"}});
  ASSERT_TRUE(pty->wait_until([&] { return report_shown(*pty); })) << pty->screen_text();
  EXPECT_EQ(report_message(*pty), "  DOS error 5, TEMP.DBF");
  pty->send("q");
  EXPECT_EQ(exit_code(*pty), 0);
  EXPECT_TRUE(same_folder(before, folder_contents(path("data"))));
  EXPECT_TRUE(folder_contents(work()).empty());
}

// A folder one may enter but not read (here 733, so that the scratch table can be made
// in it), as "nobody": listing it is refused before the terminal is touched, and a
// table in it is opened by the spellings a DOS name has, since its names cannot be
// searched in any case.
TEST_F(ProgramPaths, AFolderThatMayBeEnteredButNotReadIsSaidSo) {
  ASSERT_EQ(::mkdir(path("xonly").c_str(), 0700), 0);
  write("xonly/CAFE.DBF", kOrders, 2);
  ASSERT_EQ(::chmod(path("xonly").c_str(), 0733), 0);
  if (const std::string why = why_nobody_cannot_run(work()); !why.empty()) GTEST_SKIP() << why;
  for (const std::string arg : {"../xonly", "../xonly/nothere"}) {
    const PlainRun run = run_without_terminal(
        nobodys_argv({system_program("env"), "-C", work(), TABSCOPE_BIN, arg}, work()));
    ASSERT_NE(run.code, 125) << "cannot run as nobody: " << run.err;
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "tabscope: " + arg + ": cannot read the folder: permission denied\n");
  }
  auto pty = start_tabscope({.dir = work(), .as_nobody = true, .args = {"../xonly/cafe"}});
  ASSERT_TRUE(wait_for_screen(*pty, structure_screen(kColorScheme, {"CAFE.DBF", kOrders, 2}, 1),
                              Look::kColor));
  EXPECT_EQ(answer_no(*pty), 0);
}

// A path that cannot be started in: the exact text on standard error, nothing on
// standard output; in a terminal, the same bytes and nothing else (no screen set-up,
// the modes as they were).
struct Refused {
  const char* label;
  std::vector<std::string> args;
  int code;
  std::string err;
};

void PrintTo(const Refused& c, std::ostream* os) {
  *os << c.label;
}

class ProgramPathRefusals : public ProgramPaths, public ::testing::WithParamInterface<Refused> {};

TEST_P(ProgramPathRefusals, SayWhyOnOneLine) {
  const Refused& c = GetParam();
  std::vector<std::string> argv = {system_program("env"), "-C", work(), TABSCOPE_BIN};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  const PlainRun plain = run_without_terminal(argv);
  EXPECT_EQ(plain.code, c.code);
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(plain.err.substr(0, plain.err.find('\n') + 1), c.err);

  auto pty = start_tabscope({.dir = work(), .args = c.args});
  EXPECT_EQ(exit_code(*pty), c.code);
  const std::size_t lines = std::count(plain.err.begin(), plain.err.end(), '\n');
  EXPECT_EQ(pty->bytes_received(), plain.err.size() + lines) << "only the message, as CR LF";
  EXPECT_TRUE(same_modes(pty->modes(), pty->initial_modes()));
  EXPECT_TRUE(folder_contents(work()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramPathRefusals,
    ::testing::Values(
        Refused{"Missing",
                {"../data/MISSING"},
                1,
                "tabscope: ../data/MISSING: no such file or directory, nor ../data/MISSING.DBF\n"},
        Refused{"MissingTable",
                {"../data/MISSING.DBF"},
                1,
                "tabscope: ../data/MISSING.DBF: no such file or directory\n"},
        Refused{
            "MissingFolder", {"../none/"}, 1, "tabscope: ../none/: no such file or directory\n"},
        Refused{"Fifo",
                {"../data/PIPE.DBF"},
                1,
                "tabscope: ../data/PIPE.DBF: a FIFO, not a folder or a regular file\n"},
        Refused{"Device",
                {"/dev/null"},
                1,
                "tabscope: /dev/null: a device, not a folder or a regular file\n"},
        Refused{"FolderNamedAsATable",
                {"../data/X"},
                1,
                "tabscope: ../data/X: ../data/X.DBF is a folder, not a table\n"},
        Refused{"FolderInOtherCase",
                {"../data/x.dbf"},
                1,
                "tabscope: ../data/x.dbf: no such file or directory\n"},
        Refused{"TwoPaths",
                {"../data", "../data/ORDERS.DBF"},
                2,
                "tabscope: one FOLDER or TABLE at most for the screens ('../data/ORDERS.DBF' is a "
                "second); --list, --json and --check take any number\n"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tabscope::e2e
