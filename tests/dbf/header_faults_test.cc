/*
 * Starts from a header and a file size that agree, applies one kind of damage per case and
 * compares the problem codes, and for many cases the wording, that header_problems returns. Where
 * one change would cause a second problem, the case adjusts the other figures to match, so that
 * the expected list holds just the fault it is about. A second test covers repeated field names
 * alone.
 */
#include "dbf/header_faults.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tabscope {
namespace {

TableField field(std::string name, char type, uint8_t length, uint8_t decimals = 0) {
  TableField f;
  f.stored_name = std::move(name);
  f.type = type;
  f.length = length;
  f.decimals_byte = decimals;
  f.size = field_size(type, length, decimals);
  return f;
}

// A sound table: two fields, 3 records of 16 bytes, header 97 bytes, file 97 + 48 + 1.
TableHeader sound() {
  // The header is 32 bytes, 32 more for each field and a terminator: 32 + 2 * 32 + 1 = 97. A
  // record is the deletion flag and the fields: 1 + 10 + 5 = 16. The year counts from 1900, so 124
  // is 2024, which has a February 29.
  TableHeader h;
  h.fields = {field("NAME", 'C', 10), field("QTY", 'N', 5)};
  h.record_count = 3;
  h.header_length = 97;
  h.record_length = 16;
  h.last_update = {124, 2, 29};
  h.terminated = h.length_fits = true;
  h.fitting_length = 97;
  return h;
}
constexpr uint64_t kSoundSize = 97 + 48 + 1;

std::vector<std::string> names_of(const TableHeader& h) {
  std::vector<std::string> names;
  for (const TableField& f : h.fields) names.push_back(f.stored_name);
  return names;
}

TEST(HeaderFaults, EachFaultByItsCodeAndFigures) {
  // An empty codes list means that the inputs must pass without a problem, and an empty first_text
  // that the wording is not compared.
  const struct {
    const char* name;
    std::function<void(TableHeader&, uint64_t&, MemoFacts&)> damage;
    std::vector<std::string> codes;
    std::string first_text = "";
  } cases[] = {
      {"sound", [](TableHeader&, uint64_t&, MemoFacts&) {}, {}},
      {"no end mark", [](TableHeader&, uint64_t& size, MemoFacts&) { --size; }, {}},
      {"one more record without end mark",
       [](TableHeader&, uint64_t& size, MemoFacts&) { size += 15; },
       {"file_long"},
       "the file holds 4 records of 16 bytes after its header, but the header counts 3: the "
       "count is probably too low"},
      {"records of the deletion flag alone and the end mark",
       [](TableHeader& h, uint64_t& size, MemoFacts&) {
         // Without fields a record is its flag byte, as long as the end mark, so the 4 bytes after
         // the header must still pass for 3 records and a mark.
         h.fields.clear();
         h.record_length = 1;
         size = 97 + 3 + 1;
       },
       {}},
      {"short",
       [](TableHeader&, uint64_t& size, MemoFacts&) { size = 97 + 40; },
       {"file_short"},
       "the file holds 137 bytes, fewer than the 145 of its header and 3 records of 16 bytes: 2 "
       "whole records are there"},
      {"long",
       [](TableHeader& h, uint64_t&, MemoFacts&) { h.record_count = 1; },
       {"file_long"},
       "the file holds 3 records of 16 bytes after its header, but the header counts 1: the "
       "count is probably too low"},
      {"record length",
       [](TableHeader& h, uint64_t& size, MemoFacts&) {
         // The size grows with the records, 3 * 17 = 51, so that no file_short joins the
         // record_length fault.
         h.record_length = 17;
         h.record_stride = 17;  // as the decoder leaves it for a file of this size
         size = 97 + 51 + 1;
       },
       {"record_length"},
       "the record length is 17, but the deletion flag and the fields take 16 bytes: the "
       "records are read as the header says"},
      {"header length",
       [](TableHeader& h, uint64_t& size, MemoFacts&) {
         // fitting_length stays 97, the figure that the message sets against 100. The file grows
         // by the same 3 bytes, so the records still fit in it.
         h.header_length = 100;
         h.length_fits = false;
         size += 3;
       },
       {"header_length"},
       "the header length is 100, but 2 fields make a header of 97 bytes"},
      {"header length of one field",
       [](TableHeader& h, uint64_t& size, MemoFacts&) {
         // One field makes 32 + 32 + 1 = 65 bytes of header and 1 + 10 = 11 of record; the message
         // must then use the singular.
         h.fields.pop_back();
         h.header_length = 100;
         h.record_length = 11;
         h.length_fits = false;
         h.fitting_length = 65;
         size = 100 + 3 * 11 + 1;
       },
       {"header_length"},
       "the header length is 100, but 1 field makes a header of 65 bytes"},
      {"no terminator",
       [](TableHeader& h, uint64_t&, MemoFacts&) { h.terminated = false; },
       {"no_terminator"}},
      {"date",
       [](TableHeader& h, uint64_t&, MemoFacts&) {
         h.last_update = {123, 2, 29};
       },
       {"date"},
       "the last-update date 2023-02-29 is no day"},
      {"duplicate",
       [](TableHeader& h, uint64_t&, MemoFacts&) { h.fields[1].stored_name = "name"; },
       {"duplicate_name"},
       "field 2 name has the name of field 1 NAME"},
      {"bytes after a name's NUL, as Clipper leaves them",
       [](TableHeader& h, uint64_t&, MemoFacts&) { h.fields[0].bytes_after_nul = true; },
       {}},
      {"length 0",
       [](TableHeader& h, uint64_t&, MemoFacts&) {
         h.fields[1] = field("KRAJID", 'N', 0);
         // The record is now 1 + 10 + 0 = 11 bytes. Of the file's 146 bytes 49 follow the header:
         // 4 records take 44, and the 5 left over are too few for another, so no file_long is due.
         h.record_length = 11;
         h.record_count = 4;
       },
       {"field_length"},
       "field 2 KRAJID has length 0"},
      {"blank in a name",
       [](TableHeader& h, uint64_t&, MemoFacts&) { h.fields[0].stored_name = "A B"; },
       {"name_bytes"}},
      {"decimals",
       [](TableHeader& h, uint64_t&, MemoFacts&) { h.fields[1].decimals_byte = 5; },
       {"decimals"},
       "field 2 QTY has 5 decimals in a length of 5"},
      {"one decimal",
       [](TableHeader& h, uint64_t& size, MemoFacts&) {
         h.fields[1] = field("QTY", 'N', 1, 1);
         h.record_length = 12;
         size = 97 + 3 * 12 + 1;
       },
       {"decimals"},
       "field 2 QTY has 1 decimal in a length of 1"},
      {"memo missing",
       [](TableHeader& h, uint64_t& size, MemoFacts& m) {
         // The memo facts keep their default, in which there is no file; the name is set because
         // the message quotes it.
         h.fields[0] = field("NOTES", 'M', 10);
         m.name = "T.DBT";
         (void)size;
       },
       {"memo_missing"},
       "the table has memo fields, but there is no memo file T.DBT"},
      {"memo short",
       [](TableHeader& h, uint64_t&, MemoFacts& m) {
         h.fields[0] = field("NOTES", 'M', 10);
         // The next free block is 4, so block 3 should be in use, and it starts at 3 * 512 = 1536,
         // just where this file ends. With one byte more, as in the next case, the block counts as
         // there.
         m = {true, "T.DBT", MemoHeader{512, 4}, 1536};
       },
       {"memo_short"}},
      {"memo last block not padded",
       [](TableHeader& h, uint64_t&, MemoFacts& m) {
         h.fields[0] = field("NOTES", 'M', 10);
         m = {true, "T.DBT", MemoHeader{512, 4}, 1537};
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TableHeader h = sound();
    uint64_t size = kSoundSize;
    MemoFacts memo;
    c.damage(h, size, memo);
    const std::vector<HeaderProblem> found = header_problems(h, size, memo, names_of(h));
    std::vector<std::string> codes;
    for (const HeaderProblem& p : found) codes.emplace_back(header_code_name(p.code));
    EXPECT_EQ(codes, c.codes);
    // EXPECT_EQ does not end the test, so an empty list has to be kept away from found[0].
    if (!c.first_text.empty() && !found.empty()) {
      EXPECT_EQ(found[0].text, c.first_text);
    }
  }
}

// Names equal in any case, short (up to 16 bytes, compared as words) or long (dBASE 7's
// 32 bytes, compared as text), each named after the first field of its name.
TEST(HeaderFaults, EveryLaterFieldOfANameIsADuplicateOfTheFirst) {
  const std::string long_name(20, 'l');
  const struct {
    std::vector<std::string> names;
    std::vector<std::string> duplicates;
  } cases[] = {
      {{"A", "B", "C"}, {}},
      {{"b", "A", "B", "a", "b"},
       {"field 3 B has the name of field 1 b", "field 4 a has the name of field 2 A",
        "field 5 b has the name of field 1 b"}},
      {{"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOQ", "abcdefghijklmnop", "ABCDEFGH"},
       {"field 3 abcdefghijklmnop has the name of field 1 ABCDEFGHIJKLMNOP"}},
      // Only ASCII letters fold: the bytes next to them and high bytes stay apart.
      {{"\xe1", "\xc1", "`", "@", "{", "[", "z", "Z"}, {"field 8 Z has the name of field 7 z"}},
      {{"X", long_name, "x", "L", std::string(20, 'L'), long_name + "m"},
       {"field 3 x has the name of field 1 X",
        "field 5 " + std::string(20, 'L') + " has the name of field 2 " + long_name}},
  };
  for (const auto& c : cases) {
    TableHeader h = sound();
    // Just the fields are replaced; the lengths still describe the table of two fields, so other
    // problems may turn up, and the loop below keeps the duplicates alone.
    h.fields.clear();
    for (const std::string& name : c.names) h.fields.push_back(field(name, 'C', 1));
    std::vector<std::string> found;
    for (const HeaderProblem& p : header_problems(h, kSoundSize, {}, names_of(h))) {
      if (p.code == HeaderCode::kDuplicateName) found.push_back(p.text);
    }
    EXPECT_EQ(found, c.duplicates) << c.names.front();
  }
}

}  // namespace
}  // namespace tabscope
