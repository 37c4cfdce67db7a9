/*
 * Runs the file helpers against real files, links, folders and a fifo in a temporary directory:
 * owning a descriptor, reading at an offset, opening, creating, writing and unlinking. Opening,
 * creating and writing report failure as a Status with a DOS code and the path as its detail,
 * while read_at and UniqueFd::close stay with errno values. Files are told apart by the identity
 * taken from their stat, not by their names.
 */
#include "base/posix_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

using test::read_bytes;
using test::TempDir;
using test::write_bytes;

std::vector<uint8_t> bytes_of(const std::string& s) {
  return {s.begin(), s.end()};
}

TEST(PosixFile, UniqueFdOwnsItsDescriptor) {
  UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd.valid());
  // Noted before the move, so that the number can still be asked about once no UniqueFd holds it.
  const int raw = fd.get();
  UniqueFd moved(std::move(fd));
  EXPECT_FALSE(fd.valid());
  EXPECT_EQ(moved.get(), raw);
  EXPECT_EQ(moved.close(), 0);
  EXPECT_FALSE(moved.valid());
  EXPECT_EQ(moved.close(), 0);  // nothing left to close
  // F_GETFD fails on a descriptor that is not open, which shows that close reached the system.
  // This holds only while nothing opens another file in between, as that could be given the same
  // number.
  EXPECT_EQ(::fcntl(raw, F_GETFD), -1);
  // A failed close gives the errno value itself, not -1.
  EXPECT_EQ(UniqueFd(1000000).close(), EBADF);
  UniqueFd kept(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const int given = kept.release();
  EXPECT_FALSE(kept.valid());
  EXPECT_EQ(::close(given), 0);  // still open: release gave it up, it was not closed
}

TEST(PosixFile, ReadAtReadsWhatTheFileHoldsThere) {
  TempDir dir;
  write_bytes(dir.file("f"), bytes_of("0123456789"));
  const Result<OpenFile> file = open_regular_file(dir.file("f"));
  ASSERT_TRUE(file.is_ok());
  struct Case {
    uint64_t offset;
    std::size_t size;
    ssize_t got;
    std::string bytes;
  } cases[] = {
      {0, 4, 4, "0123"}, {6, 4, 4, "6789"},    {8, 4, 2, "89"},
      {10, 4, 0, ""},    {1u << 20, 4, 0, ""}, {3, 0, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> buf(c.size);
    // The end of the file gives a short count, not an error: 4 bytes asked for at offset 8 of 10
    // give 2, and at offset 10 or far beyond it 0.
    EXPECT_EQ(read_at(file->fd.get(), c.offset, buf), c.got) << c.offset;
    // Only the bytes counted are compared; max keeps a result of -1 from putting the end before
    // the beginning.
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + std::max<ssize_t>(c.got, 0)), c.bytes);
  }
  std::vector<uint8_t> buf(4);
  // Cleared first, so that the EBADF seen below can only come from this call.
  errno = 0;
  EXPECT_EQ(read_at(-1, 0, buf), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(PosixFile, OpenRegularFileRefusesAnythingElse) {
  TempDir dir;
  write_bytes(dir.file("plain"), bytes_of("x"));
  ASSERT_EQ(::symlink("plain", dir.file("link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", dir.file("dangling").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);  // opening must not block
  // A dangling link fails like a missing name (2), but plain/x uses a file as a directory, which
  // is ENOTDIR and so 3.
  struct Case {
    const char* name;
    int dos;  // 0: opens
  } cases[] = {
      {"plain", 0},  {"link", 0}, {"missing", 2}, {"dangling", 2},
      {"folder", 5}, {"fifo", 5}, {"plain/x", 3},
  };
  struct stat plain {};
  ASSERT_EQ(::stat(dir.file("plain").c_str(), &plain), 0);
  for (const Case& c : cases) {
    const Result<OpenFile> file = open_regular_file(dir.file(c.name));
    EXPECT_EQ(file.status().dos_code(), c.dos) << c.name;
    EXPECT_EQ(file.is_ok(), c.dos == 0) << c.name;
    if (c.dos == 0) {
      EXPECT_TRUE(file->fd.valid());
      EXPECT_EQ(file->id(), identity_of(plain)) << c.name;  // a link: the file it leads to
      EXPECT_EQ(file->st.st_size, 1);
    } else {
      EXPECT_EQ(file.status().detail(), dir.file(c.name));
    }
  }
}

TEST(PosixFile, CreateNewFileNeverOpensWhatIsThere) {
  TempDir dir;
  write_bytes(dir.file("taken"), bytes_of("old"));
  ASSERT_EQ(::symlink("taken", dir.file("link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", dir.file("dangling").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);
  // A name that is taken gives 80 whatever stands there, even a link that leads nowhere. Following
  // that link would create its target, which the check on "nowhere" below rules out.
  for (const char* name : {"taken", "link", "dangling", "folder"}) {
    const Result<OpenFile> file = create_new_file(dir.file(name), 0600);
    EXPECT_EQ(file.status().dos_code(), 80) << name;
    EXPECT_EQ(file.status().detail(), dir.file(name));
    EXPECT_FALSE(file.is_ok());
  }
  EXPECT_EQ(read_bytes(dir.file("taken")), bytes_of("old"));
  EXPECT_FALSE(test::exists(dir.file("nowhere")));
  EXPECT_EQ(create_new_file(dir.file("no/such/dir"), 0600).status().dos_code(), 2);
}

TEST(PosixFile, CreatedFileHasItsModeEvenUnderAnEmptyUmaskAndReadsBack) {
  TempDir dir;
  // With no bits masked, the 0600 must come from the call alone. The mask belongs to the whole
  // process, so it is put back before the first ASSERT, which could leave the test early.
  const mode_t mask = ::umask(0);
  Result<OpenFile> file = create_new_file(dir.file("private"), 0600);
  ::umask(mask);
  ASSERT_TRUE(file.is_ok());
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(file->id(), identity_of(st));
  ASSERT_TRUE(write_all(file->fd.get(), bytes_of("written"), "private").is_ok());
  std::vector<uint8_t> back(16);
  ASSERT_EQ(read_at(file->fd.get(), 0, back), 7);  // the same descriptor reads too
  back.resize(7);
  EXPECT_EQ(back, bytes_of("written"));
}

TEST(PosixFile, WriteAllPastTheSizeLimitIsDosError29) {
  TempDir dir;
  const std::string path = dir.file("big");
  // In a child, because the limit and the ignored signal would stay with the test process. SIGXFSZ
  // kills by default; ignored, it lets the write fail with EFBIG, which is DOS error 29.
  const int result = test::run_in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    Result<OpenFile> file = create_new_file(path, 0600);
    if (!file.is_ok()) return 11;
    // The system may take the first 100 bytes and report a short write, so the error appears only
    // if write_all goes on with the rest.
    const Status s = write_all(file->fd.get(), std::vector<uint8_t>(5000, 'x'), path);
    return s.dos_code() == 29 && s.detail() == path ? 0 : 12;
  });
  EXPECT_EQ(result, 0);
}

TEST(PosixFile, UnlinkOnlyTheSameFile) {
  TempDir dir;
  const std::string path = dir.file("S.DBF");
  write_bytes(path, {'a'});
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const FileIdentity first = identity_of(st);
  // Replaced by another file under the same name: that one stays.
  ASSERT_EQ(::rename(path.c_str(), dir.file("old").c_str()), 0);
  // The first file still exists as "old" and keeps its inode in use, so the new one cannot be
  // given the same number.
  write_bytes(path, {'b'});
  // True does not mean that something was removed: leaving another file alone counts as success
  // too.
  EXPECT_TRUE(unlink_if_same(path, first));
  EXPECT_EQ(read_bytes(path), std::vector<uint8_t>{'b'});
  ASSERT_EQ(::stat(dir.file("old").c_str(), &st), 0);
  EXPECT_TRUE(unlink_if_same(dir.file("old"), first));
  EXPECT_NE(::lstat(dir.file("old").c_str(), &st), 0);
  EXPECT_TRUE(unlink_if_same(dir.file("old"), first));  // already gone: fine
  // A symlink to the file is not the file: it stays, and so does the file.
  write_bytes(dir.file("target"), {'t'});
  ASSERT_EQ(::stat(dir.file("target").c_str(), &st), 0);
  ASSERT_EQ(::symlink("target", dir.file("alias").c_str()), 0);
  // The identity is the target's, as stat follows links; a check that followed the alias would
  // find a match and remove it.
  EXPECT_TRUE(unlink_if_same(dir.file("alias"), identity_of(st)));
  EXPECT_TRUE(test::exists(dir.file("alias")));
  EXPECT_TRUE(test::exists(dir.file("target")));
}

}  // namespace
}  // namespace tabscope
