// Broken and unusual tables through the real program: each one gets exactly its error
// report (or none, and its structure shown), the answer to the report ends the program
// or lets it go on, and nothing in the directory is changed. Entries that are not
// regular files are never listed and never block; odd names are listed and open.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbf/dbf_writer.h"
#include "e2e/program_run.h"
#include "support/dbf_fixture.h"

namespace tabscope::e2e {
namespace {

using test::TempDir;

// How a case's first report is answered, and what must follow.
enum class Answer { kQuit, kAbort, kIgnore };

struct Case {
  // GoogleTest uses this as the parameter name, so each label must be unique and made of letters,
  // digits and underscores.
  std::string label;
  std::function<void(const TempDir&)> make;  // writes X.DBF (and whatever else) into the dir
  std::string report;                        // the first report's message; "" for none
  // Read by the test only when report is not empty. A case that shows its structure is ended with
  // answer_no instead.
  Answer answer = Answer::kIgnore;
  std::string summary;                            // when shown: the summary line up to " Records"
  std::vector<std::pair<int, std::string>> rows;  // when shown: (row, text from column 27)
  // The superuser can read a file of mode 0, so a case that relies on permissions has to run under
  // an unprivileged user.
  bool as_nobody = false;
};

// A record of this shape is 1 + 10 + 8 = 19 bytes, the 1 being the deletion flag. That is the 19
// in the summaries expected below.
const std::vector<DbfField> kPlain = {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 8, 2}};

void write(const TempDir& dir, const std::vector<uint8_t>& bytes, const char* name = "X.DBF") {
  test::write_bytes(dir.file(name), bytes);
}

std::vector<uint8_t> plain(const test::DbfOddities& odd = {}) {
  return test::odd_dbf(kPlain, {{"ALICE", "12.50"}}, odd);
}

// The lambda holds its own copy of the bytes, because a case runs long after cases() has returned
// and its locals are gone.
std::function<void(const TempDir&)> bytes_of(std::vector<uint8_t> bytes) {
  return [bytes](const TempDir& dir) { write(dir, bytes); };
}

std::function<void(const TempDir&)> table_of(std::vector<DbfField> fields,
                                             test::DbfOddities odd = {}) {
  return [fields, odd](const TempDir& dir) { write(dir, test::odd_dbf(fields, {}, odd)); };
}

// Builds a table whose descriptors are given byte by byte. The shape beside them has one character
// field per descriptor, as wide as its byte 16, so the widths agree: a single descriptor of length
// 5 is expected to show a record length of 1 + 5 = 6.
std::function<void(const TempDir&)> raw_descriptors(
    std::vector<std::array<uint8_t, kDbfDescriptorSize>> descriptors) {
  std::vector<DbfField> shape;
  for (const auto& d : descriptors) shape.push_back({"F", 'C', d[16], 0});
  test::DbfOddities odd;
  // The loop over the descriptors has to come first, since this move leaves the vector without
  // them.
  odd.raw_descriptors = std::move(descriptors);
  return table_of(shape, odd);
}

std::array<uint8_t, kDbfDescriptorSize> descriptor(std::string_view name, char type, int length,
                                                   int decimals = 0) {
  // The zero fill ends a short name with NULs. A name of 11 bytes fills bytes 0 to 10 completely
  // and so has no NUL, which NameWithoutNul relies on.
  std::array<uint8_t, kDbfDescriptorSize> d{};
  std::memcpy(d.data(), name.data(), std::min<std::size_t>(name.size(), 11));
  d[11] = static_cast<uint8_t>(type);
  d[16] = static_cast<uint8_t>(length);
  d[17] = static_cast<uint8_t>(decimals);
  return d;
}

// Each field is one byte wide, so n fields make a record of n + 1 bytes. With same_name every
// field is called name_prefix; otherwise a running number from 0 is added, as in F0, F1, F2.
std::vector<DbfField> many(int n, const std::string& name_prefix, bool same_name) {
  std::vector<DbfField> fields;
  for (int i = 0; i < n; ++i) {
    fields.push_back({same_name ? name_prefix : name_prefix + std::to_string(i), 'C', 1, 0});
  }
  return fields;
}

const std::string kNoDbf = "  Database error no dbf";
const std::string kFieldType = "  Database error field type";
// What the summary of a pass with no table open reads.
const std::string kEmptySummary = summary(1, 0, "0");

std::vector<Case> cases() {
  std::vector<Case> all;
  const std::array<Answer, 3> answers = {Answer::kIgnore, Answer::kQuit, Answer::kAbort};
  auto refused = [&](std::string label, std::function<void(const TempDir&)> make,
                     std::string report) {
    // The answer rotates with the case's position in the list: Empty at 0 is ignored, First1Bytes
    // at 1 quits, First2Bytes at 2 aborts, First3Bytes at 3 is ignored again. Adding or moving a
    // case therefore changes the answers of the refused cases after it. The size has to be read
    // before the push.
    const Answer answer = answers[all.size() % answers.size()];
    all.push_back({std::move(label), std::move(make), std::move(report), answer, "", {}});
  };
  auto shown = [&](std::string label, std::function<void(const TempDir&)> make, std::string summary,
                   std::vector<std::pair<int, std::string>> rows = {}) {
    all.push_back({std::move(label), std::move(make), "", Answer::kIgnore, std::move(summary),
                   std::move(rows)});
  };

  refused("Empty", bytes_of({}), kNoDbf);
  const std::vector<uint8_t> whole = plain();
  // The fixed part of a dBASE header is 32 bytes, so 31 is the longest prefix that still cuts it
  // short. The bytes present are those of a good table, which leaves the length as the sole fault.
  for (std::size_t n = 1; n <= 31; ++n) {
    refused("First" + std::to_string(n) + "Bytes",
            bytes_of(std::vector<uint8_t>(whole.begin(), whole.begin() + n)), kNoDbf);
  }
  for (const uint8_t version : {0x02, 0x04, 0x30, 0x8B, 0xF5}) {
    test::DbfOddities odd;
    odd.version = version;
    // The label carries the version in decimal, so 0x8B becomes Version139.
    refused("Version" + std::to_string(version), bytes_of(plain(odd)), kNoDbf);
  }
  // A length of 32 covers the fixed header and leaves no room for a single field descriptor.
  for (const uint16_t length : {0, 32}) {
    test::DbfOddities odd;
    odd.header_length = length;
    refused("HeaderLength" + std::to_string(length), bytes_of(plain(odd)), kNoDbf);
  }
  {
    test::DbfOddities odd;
    // One more than the size of the plain table, the smallest header length that reaches beyond
    // its last byte.
    odd.header_length = static_cast<uint16_t>(whole.size() + 1);
    refused("HeaderLengthPastTheEnd", bytes_of(plain(odd)), kNoDbf);
  }
  // The bad letter sits in the second field, after a valid one, so the check has to go past the
  // first descriptor. The lower-case c shows that type letters are matched exactly, although field
  // names are shown in upper case.
  for (const char type : {'F', 'B', 'I', '0', 'c'}) {
    refused(std::string("Type_") + type, table_of({{"A", 'C', 5, 0}, {"B", type, 4, 0}}),
            kFieldType);
  }
  // The maker writes X.DBF alone, so the memo field calls for an X.DBT that does not exist.
  refused("MemoFileMissing", table_of({{"NOTE", 'M', 10, 0}}), "  DOS error 2, X.DBT");
  all.push_back({"Unreadable",
                 [](const TempDir& dir) {
                   // The table itself is whole, and its mode is taken away only after the bytes
                   // are written, so permission is the one thing that can fail.
                   write(dir, plain());
                   ::chmod(dir.file("X.DBF").c_str(), 0);
                 },
                 "  DOS error 5, X.DBF",
                 Answer::kIgnore,
                 "",
                 {},
                 true});

  {
    test::DbfOddities odd;
    odd.terminator = std::nullopt;
    shown("NoTerminator", bytes_of(plain(odd)), summary(19, 0, "1"),
          {{4, "  1 NAME       C   10  0"}, {5, "  2 AMOUNT     N    8  2"}});
    // The rows and the record length expected are the same as without a terminator: the structure
    // must come out whole even when the byte after the descriptors is not the usual 0Dh.
    odd.terminator = 0x0A;
    shown("LineFeedTerminator", bytes_of(plain(odd)), summary(19, 0, "1"),
          {{4, "  1 NAME       C   10  0"}, {5, "  2 AMOUNT     N    8  2"}});
  }
  // Ten characters of the name are shown, so the K in the eleventh byte is dropped.
  shown("NameWithoutNul", raw_descriptors({descriptor("ABCDEFGHIJK", 'C', 5)}), summary(6, 0, "0"),
        {{4, "  1 ABCDEFGHIJ C    5  0"}});
  // Name bytes are read as code page 437, where 8Eh is Ä and 99h is Ö.
  shown("NameAbove7Fh", raw_descriptors({descriptor("\x8E\x99X", 'N', 4)}), summary(5, 0, "0"),
        {{4, "  1 ÄÖX        N    4  0"}});
  // UTF-8 is not decoded in field names: the two bytes of Ä appear as two code page 437 glyphs,
  // C3h as ├ and 84h as ä, and take two cells.
  shown("NameInUtf8", raw_descriptors({descriptor("N\xC3\x84ME", 'C', 3)}), summary(4, 0, "0"),
        {{4, "  1 N├äME      C    3  0"}});
  // Control bytes reach the screen as their glyphs, never as terminal commands.
  shown("NameWithControlBytes", raw_descriptors({descriptor("\x1B[2J\x07", 'C', 3)}),
        summary(4, 0, "0"), {{4, "  1 ←[2J•      C    3  0"}});
  shown("LowerCaseNames",
        raw_descriptors({descriptor("amount", 'N', 6, 1), descriptor("Day", 'D', 8)}),
        summary(15, 0, "0"), {{4, "  1 AMOUNT     N    6  1"}, {5, "  2 DAY        D    8  0"}});
  {
    test::DbfOddities odd;
    // The count has to be shown as the header gives it, as an unsigned 32-bit number, though the
    // file holds a single record. A signed reading would give -1.
    odd.record_count = 0xFFFFFFFF;
    shown("RecordCountFFFFFFFFh", bytes_of(plain(odd)), summary(19, 0, "4294967295"));
  }
  shown("CharacterOfLength0", table_of({{"EMPTY", 'C', 0, 0}}), summary(1, 0, "0"),
        {{4, "  1 EMPTY      C    0  0"}});
  shown("NumericWiderThan19", table_of({{"WIDE", 'N', 30, 2}}), summary(31, 0, "0"),
        {{4, "  1 WIDE       N   30  2"}});
  shown("DuplicateNames282", table_of(many(282, "DUP", true)), summary(283, 0, "0"));
  // The most descriptors a 16-bit header length can cover: 32 + 2046 * 32 + 1 = 65505, while one
  // more would need 65537, above 65535.
  shown("Descriptors2046", table_of(many(2046, "F", false)), summary(2047, 0, "0"));
  shown("MemoFileInAnotherCase",
        [](const TempDir& dir) {
          write(dir, encode_dbf({{"NOTE", 'M', 10, 0}}, {}));
          // The memo file must be found though its name differs in case from X.DBT. In the summary
          // its width of 10 is the second figure and is not added to the record length, which
          // stays 1.
          write(dir, test::encode_dbt({}), "x.Dbt");
        },
        summary(1, 10, "0"), {{4, "  1 NOTE       M   10  0"}});
  return all;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Failure messages then show the label instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.label;
}

class MalformedTable : public ::testing::TestWithParam<Case> {};

TEST_P(MalformedTable, GetsItsReportOrItsStructure) {
  const Case& c = GetParam();
  TempDir dir;
  // Lets a run as another user into the directory, so it comes before the check below. Write
  // permission is included, so a program that did leave something behind would be able to, and the
  // folder comparison at the end would show it.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  if (c.as_nobody) {
    if (const std::string why = why_nobody_cannot_run(dir.path()); !why.empty()) {
      GTEST_SKIP() << why;
    }
  }
  c.make(dir);
  // Taken after the case's files are made and before the program starts, so that any difference at
  // the end is the program's doing.
  const auto before = folder_contents(dir.path());

  auto pty = start_at_picker({.dir = dir.path(), .as_nobody = c.as_nobody});
  ASSERT_NE(pty, nullptr) << "no picker";
  ASSERT_TRUE(pick_first(*pty)) << pty->screen_text();
  int code = 0;
  if (c.report.empty()) {
    ASSERT_TRUE(reply_prompt_shown(*pty)) << pty->screen_text();
    EXPECT_EQ(summary_text(*pty), c.summary) << pty->screen_text();
    // Each expected text fills 24 cells: number, name padded to ten, type, length and decimals. A
    // shifted column therefore fails as well.
    for (const auto& [row, text] : c.rows) {
      EXPECT_EQ(cells_text(*pty, row, 27, 24), text) << pty->screen_text();
    }
    code = answer_no(*pty);
  } else {
    ASSERT_TRUE(report_shown(*pty)) << pty->screen_text();
    EXPECT_EQ(report_message(*pty), c.report) << pty->screen_text();
    switch (c.answer) {
      case Answer::kQuit:
        pty->send("q");
        code = exit_code(*pty);
        EXPECT_EQ(code, 0);
        break;
      case Answer::kAbort:
        pty->send("A");
        code = exit_code(*pty);
        EXPECT_EQ(code, 1);
        break;
      case Answer::kIgnore: {
        std::vector<std::string> messages;
        // Going on after one fault may bring further reports. They are all answered here, and only
        // the first is compared with the case.
        ASSERT_TRUE(ignore_reports(*pty, messages)) << pty->screen_text();
        EXPECT_EQ(messages.front(), c.report);
        // With every report ignored the program still reaches its summary, that of a table without
        // fields.
        EXPECT_EQ(summary_text(*pty), kEmptySummary) << pty->screen_text();
        code = answer_no(*pty);
        EXPECT_EQ(code, 0);
        break;
      }
    }
  }
  // Covers the branch that shows the structure too, where the exit code is not compared with a
  // fixed value.
  EXPECT_GE(code, 0) << "the program did not end";
  EXPECT_TRUE(same_modes(pty->modes(), pty->initial_modes()));
  EXPECT_TRUE(same_folder(before, folder_contents(dir.path())));
}

INSTANTIATE_TEST_SUITE_P(Tables, MalformedTable, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.label; });

// A table that can be opened, among entries named like tables that are not files.
void make_impostors(const TempDir& dir) {
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a program
  // that opened it to look inside would hang.
  ASSERT_EQ(::mkfifo(dir.file("fifo.dbf").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(dir.file("dir.dbf").c_str(), 0755), 0);
  // The target is not created by this helper, so following the link finds nothing.
  ASSERT_EQ(::symlink("nowhere.dbf", dir.file("dangling.dbf").c_str()), 0);
  ASSERT_EQ(::symlink("loop.dbf", dir.file("loop.dbf").c_str()), 0);
  // Following this link leads to a FIFO, so the kind of the target counts, not just that of the
  // entry itself.
  ASSERT_EQ(::symlink("fifo.dbf", dir.file("tofifo.dbf").c_str()), 0);
  // A device that yields zeros without end, so reading it to the end would not finish.
  ASSERT_EQ(::symlink("/dev/zero", dir.file("device.dbf").c_str()), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = dir.file("sock.dbf");
  // sun_path is a small fixed array. Strictly less leaves room for the final NUL, which the copy
  // below includes.
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // Binding is what creates the socket's entry in the directory, and closing the descriptor
  // afterwards does not remove it.
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ::close(sock);
}

TEST(NotATable, FifoSocketDirectoryAndBadLinksAreNeverListed) {
  TempDir dir;
  make_impostors(dir);
  test::write_table(dir.file("REAL.DBF"), kPlain, 1);
  auto pty = start_at_picker({.dir = dir.path()});
  ASSERT_NE(pty, nullptr) << "no picker";
  EXPECT_EQ(listed_names(*pty), std::vector<std::string>{"REAL.DBF"});
  ASSERT_TRUE(pick_first(*pty)) << pty->screen_text();
  EXPECT_TRUE(reply_prompt_shown(*pty)) << pty->screen_text();
  EXPECT_EQ(answer_no(*pty), 0);
}

TEST(NotATable, OnlyImpostorsMeanNoMatchingFiles) {
  TempDir dir;
  make_impostors(dir);
  // Started without waiting for a picker, since there is no table to list and a message is
  // expected instead.
  auto pty = start_tabscope({.dir = dir.path()});
  ASSERT_TRUE(pty->wait_text(21, 0, "No matching files for *.dbf")) << pty->screen_text();
  pty->key(Key::kEscape);
  EXPECT_EQ(exit_code(*pty), 0);
}

// A listed table that becomes a FIFO or a directory before it is chosen is refused at
// once, never waited on.
TEST(NotATable, ReplacedAfterListingIsDosError5) {
  for (const bool fifo : {true, false}) {
    TempDir dir;
    test::write_table(dir.file("T.DBF"), kPlain, 1);
    auto pty = start_at_picker({.dir = dir.path()});
    ASSERT_NE(pty, nullptr) << "no picker";
    // The swap must come after the picker has listed T.DBF. The list on screen still offers the
    // name, while the entry behind it is no longer a regular file.
    ASSERT_EQ(::unlink(dir.file("T.DBF").c_str()), 0);
    ASSERT_EQ(
        fifo ? ::mkfifo(dir.file("T.DBF").c_str(), 0644) : ::mkdir(dir.file("T.DBF").c_str(), 0755),
        0);
    ASSERT_TRUE(pick_first(*pty)) << pty->screen_text();
    EXPECT_EQ(report_message(*pty), "  DOS error 5, T.DBF") << pty->screen_text();
    pty->send("q");
    EXPECT_EQ(exit_code(*pty), 0);
  }
}

// A report names the file in glyphs, never as terminal commands, and a long name is cut
// before the question, which stays whole at column 60.
TEST(ReportedName, IsShownInGlyphsAndKeepsTheQuestionWhole) {
  // The blanks, the words and the comma take 15 characters, and the name with its extension 74
  // more, so the full message of 89 cannot fit before column 60.
  const std::string long_name(70, 'N');
  const std::vector<std::pair<std::string, std::string>> names = {
      {long_name, "  DOS error 2, " + long_name + ".DBT"},
      {"e\x1B[2J\x07", "  DOS error 2, e?[2J?.DBT"}};
  for (const auto& [name, full] : names) {
    TempDir dir;
    // A memo field without its memo file brings up a report that carries the table's own name,
    // with DBT as the extension.
    write(dir, encode_dbf({{"NOTE", 'M', 10, 0}}, {}), (name + ".DBF").c_str());
    auto pty = start_at_picker({.dir = dir.path()});
    ASSERT_NE(pty, nullptr) << "no picker";
    ASSERT_TRUE(pick_first(*pty)) << pty->screen_text();
    ASSERT_TRUE(report_shown(*pty)) << pty->screen_text();
    const std::string message = report_message(*pty);
    // An empty message would pass the prefix comparison below. Twenty characters reach past the 15
    // of the fixed text into the name.
    EXPECT_GE(message.size(), 20u);
    // Compares as much as was shown, so the exact place of the cut is not fixed here.
    EXPECT_EQ(message, full.substr(0, message.size()));
    pty->send("a");
    EXPECT_EQ(exit_code(*pty), 1);
    EXPECT_TRUE(same_modes(pty->modes(), pty->initial_modes()));
  }
}

// Names with a blank, in UTF-8 and with a byte that is not UTF-8 are listed in their
// display form and each opens.
TEST(OddNames, AreListedAndOpen) {
  TempDir dir;
  // Each pair is the name on disk and the name as listed. The literal with ß is split because a
  // following e would be read as part of the hex escape.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"my table.dbf", "my table.dbf"},
      {"Stra\xC3\x9F"
       "e.dbf",
       "Straße.dbf"},
      {"bad\xFF.dbf", "bad?.dbf"},
      {"esc\x1B[31m.dbf", "esc?[31m.dbf"},
      {"new\nline.dbf", "new?line.dbf"},
      // 18 cells for the name: 13 leading characters, "~" and the extension.
      {std::string(200, 'L') + ".dbf", "LLLLLLLLLLLLL~.dbf"}};
  // All the tables exist before the program starts, so each pass of the loop below picks from the
  // same full list.
  for (const auto& [disk, shown] : names) test::write_table(dir.file(disk), kPlain, 2);
  auto pty = start_at_picker({.dir = dir.path()});
  ASSERT_NE(pty, nullptr) << "no picker";
  for (const auto& [disk, shown] : names) {
    ASSERT_TRUE(pick_named(*pty, shown)) << shown << "\n" << pty->screen_text();
    ASSERT_TRUE(reply_prompt_shown(*pty)) << shown << "\n" << pty->screen_text();
    EXPECT_EQ(summary_text(*pty), summary(19, 0, "2"));
    // Yes leads back to the picker. The wait that follows lets the list fill again, or the next
    // pick could act on an old or empty screen.
    pty->send("y");
    ASSERT_TRUE(pty->wait_until([&] { return picker_shown(*pty) && !listed_names(*pty).empty(); }));
  }
  pty->key(Key::kEscape);
  EXPECT_EQ(exit_code(*pty), 0);
}

}  // namespace
}  // namespace tabscope::e2e
