/*
 * Checks how errno values turn into DOS codes and how each kind of Status reads as text.
 */
#include "base/status.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tabscope {
namespace {

TEST(Status, DosCodesFromErrno) {
  // Several errno values share a code: ENOSPC, EDQUOT and EFBIG give 29. Values without a code of
  // their own, 0 among them, give 31.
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
  // The two leading blanks belong to the text; an ok status has no text at all.
  EXPECT_EQ(Status::dos(kDosFileNotFound, "X.DBF").text(), "  DOS error 2, X.DBF");
  EXPECT_EQ(Status::database("no dbf").text(), "  Database error no dbf");
  EXPECT_EQ(Status::type_conflict("SUBSTR").text(), "  Type conflict in SUBSTR");
  EXPECT_EQ(Status::undefined("X").text(), "  Undefined X");
  EXPECT_EQ(Status::dos(kDosFileExists, "T").dos_code(), 80);
}

}  // namespace
}  // namespace tabscope
