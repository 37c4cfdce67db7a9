/*
 * Fixes how failures are numbered and worded: errno values become DOS codes, a Status gives a text
 * to show and a separate reason, and a Result holds either a value or the Status that explains its
 * absence.
 */
#include "base/status.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tabscope {
namespace {

TEST(Status, DosCodesFromErrno) {
  // Errors without a code of their own give 31, and so does 0: a failure that left no errno is
  // still a failure.
  const struct {
    int err;
    int dos;
  } cases[] = {
      {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4},  {ENFILE, 4},  {EACCES, 5},
      {EPERM, 5},  {EROFS, 5},   {ENOSPC, 29}, {EDQUOT, 29}, {EFBIG, 29},
      {EIO, 30},   {EEXIST, 80}, {EINVAL, 31}, {ELOOP, 31},  {0, 31},
  };
  for (const auto& c : cases) EXPECT_EQ(dos_error_from_errno(c.err), c.dos) << c.err;
}

TEST(Status, TextsOfEachKind) {
  EXPECT_EQ(Status::ok().text(), "");
  EXPECT_TRUE(Status::ok().is_ok());
  EXPECT_EQ(Status::dos(kDosFileNotFound, "X.DBF").text(), "DOS error 2, X.DBF");
  EXPECT_EQ(Status::database("no dbf").text(), "Database error no dbf");
  EXPECT_EQ(Status::dos(kDosFileExists, "T").dos_code(), 80);
}

TEST(Status, CarriesItsReason) {
  EXPECT_EQ(Status::ok().reason(), "");
  EXPECT_EQ(Status::dos(2, "X.DBF", "no such file").reason(), "no such file");
  EXPECT_EQ(Status::database(kNoDbf, "version byte 30h").reason(), "version byte 30h");
  const Status errno_one = Status::dos_from_errno(EACCES, "X.DBF");
  EXPECT_EQ(errno_one.text(), "DOS error 5, X.DBF");
  EXPECT_EQ(errno_one.reason(), "permission denied");
  // because gives a new Status with another reason; code and detail, and so the text, stay as they
  // were.
  const Status again = errno_one.because("other words");
  EXPECT_EQ(again.text(), errno_one.text());
  EXPECT_EQ(again.reason(), "other words");
}

TEST(Status, ResultHoldsAValueOrItsFailure) {
  const Result<int> good = 7;
  ASSERT_TRUE(good.is_ok());
  EXPECT_EQ(*good, 7);
  EXPECT_TRUE(good.status().is_ok());
  // A failed Status converts straight to a Result, and its reason comes along.
  const Result<int> bad = Status::dos(2, "X.DBF", "no such file");
  EXPECT_FALSE(bad.is_ok());
  EXPECT_EQ(bad.status().reason(), "no such file");
}

}  // namespace
}  // namespace tabscope
