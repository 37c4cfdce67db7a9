// The scratch table of the real program: a TEMP.DBF already in the folder, and a viewed
// table of that name, stay byte for byte as they were; while a report waits the scratch
// table is a dBASE III table of its own name, and a signal then still erases it.
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/program_run.h"
#include "e2e/signal_death.h"

namespace tabscope::e2e {
namespace {

struct TableSpec {
  std::string name;
  std::vector<ShownField> fields;
};

struct ScratchCase {
  const char* name;
  std::vector<TableSpec> tables;
  std::string viewed;
};

void PrintTo(const ScratchCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramScratchNames : public ProgramTest,
                            public ::testing::WithParamInterface<ScratchCase> {};

TEST_P(ProgramScratchNames, LeaveEveryTableAsItWas) {
  const ScratchCase& c = GetParam();
  ShownTable viewed;
  for (const TableSpec& t : c.tables) {
    const ShownTable shown = add_table(t.name, t.fields, 2);
    if (t.name == c.viewed) viewed = shown;
  }
  ASSERT_TRUE(start());
  choose(c.viewed);
  ASSERT_TRUE(wait_for_screen(pty(), structure_screen(kColorScheme, viewed, 1), Look::kColor));
  EXPECT_TRUE(folder_as_before()) << "after the pass";
  pty().send("n");
  expect_exit(0);
}

const TableSpec kTemp = {"TEMP.DBF", {{"TEMP_NAME", 'C', 30}, {"TEMP_SIZE", 'N', 9, 1}}};
const TableSpec kTemp1 = {"TEMP1.DBF", {{"ONE", 'D', 8}}};
const TableSpec kOther = {"OTHER.DBF", {{"CITY", 'C', 20}, {"VISITED", 'L', 1}}};
const TableSpec kLowerTemp = {"temp.dbf", {{"LOWER", 'N', 4}}};

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramScratchNames,
    ::testing::Values(ScratchCase{"TempDbfBesideTheViewedTable", {kTemp, kOther}, "OTHER.DBF"},
                      ScratchCase{"ViewedTableNamedTempDbf", {kTemp, kOther}, "TEMP.DBF"},
                      ScratchCase{"TempAndTemp1Taken", {kTemp, kTemp1, kOther}, "TEMP1.DBF"},
                      ScratchCase{"LowerCaseTempDbf", {kLowerTemp}, "temp.dbf"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SignalCase {
  const char* name;
  std::function<void(PtyTerminal&)> send;
  int sig;  // the signal the program dies by
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramSignals : public ProgramTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ProgramSignals, AtThePageWaitEraseTheScratchTable) {
  std::vector<ShownField> fields;
  for (int k = 1; k <= 120; ++k) fields.push_back({"F" + std::to_string(k), 'N', 5});
  add_table(kTemp.name, kTemp.fields);
  const ShownTable table = add_table("WIDE.DBF", fields);
  ASSERT_TRUE(start());
  choose("WIDE.DBF");
  ASSERT_TRUE(wait_for_screen(pty(), structure_screen(kColorScheme, table, 1), Look::kColor));

  // The scratch table takes the first free name and is a structure table of 120 records.
  FolderContents now = folder_contents(dir());
  ASSERT_EQ(now.size(), 3u);
  ASSERT_EQ(now.count("TEMP1.DBF"), 1u);
  EXPECT_EQ(now["TEMP1.DBF"].bytes.at(0), 0x03);
  const ShownTable scratch = read_shown_table(dir() + "/TEMP1.DBF", "TEMP1.DBF");
  EXPECT_EQ(scratch.records, 120);
  ASSERT_EQ(scratch.fields.size(), 4u);
  const ShownField want[] = {{"FIELD_NAME", 'C', 10},
                             {"FIELD_TYPE", 'C', 1},
                             {"FIELD_LEN", 'N', 3},
                             {"FIELD_DEC", 'N', 3}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(scratch.fields[k].name, want[k].name);
    EXPECT_EQ(scratch.fields[k].type, want[k].type);
    EXPECT_EQ(scratch.fields[k].len, want[k].len);
    EXPECT_EQ(scratch.fields[k].dec, 0);
  }

  // Another dBASE reader opens it and finds one record per field.
  const PlainRun read = run_without_terminal(
      {"/usr/bin/python3", "-c",
       "import sys, dbfread\n"
       "for r in dbfread.DBF(sys.argv[1]):\n"
       "    print(r['FIELD_NAME'], r['FIELD_TYPE'], r['FIELD_LEN'], r['FIELD_DEC'])\n",
       dir() + "/TEMP1.DBF"});
  std::string records;
  for (const ShownField& f : fields) records += f.name + " N 5 0\n";
  EXPECT_EQ(read.code, 0) << read.err;
  EXPECT_EQ(read.out, records);

  GetParam().send(pty());
  EXPECT_TRUE(died_by(pty(), GetParam().sig));
}

SignalCase by_signal(const char* name, int sig) {
  return {name, [sig](PtyTerminal& p) { p.signal(sig); }, sig};
}

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramSignals,
    ::testing::Values(by_signal("Terminate", SIGTERM), by_signal("HangUp", SIGHUP),
                      by_signal("Interrupt", SIGINT),
                      SignalCase{"CtrlC", [](PtyTerminal& p) { p.send("\x03"); }, SIGINT}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tabscope::e2e
