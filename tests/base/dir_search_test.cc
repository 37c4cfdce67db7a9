/*
 * Runs DirSearch over folders built on disk. A search is a walk: getfirst reads a mask and starts
 * afresh, getnext goes on, and an empty string ends it, whether the names ran out or the folder
 * could not be read. error() tells those two ends apart and belongs to the latest search.
 * DirSearch::scan does the same in one call and also returns an index of the folder. Names are
 * compared without order, except where the order of readdir is itself the point.
 */
#include "base/dir_search.h"

#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

using test::ScopedChdir;
using test::TempDir;
using test::write_bytes;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The name may carry a folder part, as in "sub/INNER.DBF"; the tests create that folder first.
void touch(const TempDir& dir, const std::string& name) {
  write_bytes(dir.file(name), {});
}

// Binding a Unix socket creates its directory entry, and the entry stays after the descriptor is
// closed. The function returns void because the ASSERT macros leave it with a plain return.
void make_socket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Strictly less, since strcpy also writes the terminating zero into sun_path.
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, path.c_str());
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
}

// Every name the search gives for `mask`, up to the first "".
std::vector<std::string> walk(DirSearch& search, const std::string& mask) {
  std::vector<std::string> names;
  // A failed search ends this loop just as an exhausted one does, so a test that cares about the
  // difference has to ask search.error() afterwards.
  for (std::string n = search.getfirst(mask); !n.empty(); n = search.getnext()) {
    names.push_back(n);
  }
  return names;
}

// The entries of `path` in the order the directory gives them.
std::vector<std::string> directory_order(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(path.c_str());
  // An empty list here would make the order checks compare against nothing, but they also check
  // the names by themselves.
  if (dir == nullptr) return names;
  while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
  ::closedir(dir);
  return names;
}

TEST(DirSearch, ListsRegularFilesAndLinksToThemOnly) {
  TempDir dir;
  touch(dir, "a.dbf");
  touch(dir, "Roads.DBF");
  touch(dir, "b.c.Dbf");
  touch(dir, "notes.txt");
  touch(dir, "a.dbf.bak");
  touch(dir, "dbf");
  touch(dir, ".hidden.dbf");
  // From here on the names fit the mask and the kind of entry decides. A link counts by what it
  // leads to: link.dbf reaches a regular file, while the others reach a folder or a device, or
  // cannot be followed to anything.
  ASSERT_EQ(::mkdir(dir.file("folder.dbf").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(dir.file("pipe.dbf").c_str(), 0644), 0);
  make_socket(dir.file("sock.dbf"));
  ASSERT_EQ(::symlink("a.dbf", dir.file("link.dbf").c_str()), 0);
  ASSERT_EQ(::symlink("missing.dbf", dir.file("dangling.dbf").c_str()), 0);
  // A link to itself, so following it fails with ELOOP instead of ENOENT.
  ASSERT_EQ(::symlink("loop.dbf", dir.file("loop.dbf").c_str()), 0);
  ASSERT_EQ(::symlink("folder.dbf", dir.file("dirlink.dbf").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", dir.file("device.dbf").c_str()), 0);
  // The target passes through a regular file as if it were a folder, which fails with ENOTDIR.
  ASSERT_EQ(::symlink("a.dbf/x", dir.file("through.dbf").c_str()), 0);

  DirSearch search;
  const std::vector<std::string> names = walk(search, dir.path() + "/*.dbf");
  // .hidden.dbf is absent although the pattern fits it, and a.dbf.bak is absent because the last
  // dot decides the extension.
  EXPECT_THAT(names, UnorderedElementsAre("a.dbf", "Roads.DBF", "b.c.Dbf", "link.dbf"));
  EXPECT_EQ(search.getnext(), "");

  // In the directory's own order, not sorted.
  std::vector<std::string> expected;
  // Filters a second, independent reading of the folder. Nothing changes the folder in between, so
  // both readings should meet the entries in the same order.
  for (const std::string& n : directory_order(dir.path())) {
    if (n == "a.dbf" || n == "Roads.DBF" || n == "b.c.Dbf" || n == "link.dbf") {
      expected.push_back(n);
    }
  }
  EXPECT_THAT(names, ElementsAreArray(expected));

  // One scan gives the same names, and every entry of the folder in its index.
  const FolderScan scan = DirSearch::scan(dir.path() + "/*.dbf");
  EXPECT_THAT(scan.names, ElementsAreArray(expected));
  EXPECT_EQ(scan.error, 0);
  // The index is wider than the names: it must also hold the entries that the mask or their kind
  // kept out, such as notes.txt and folder.dbf.
  for (const std::string& n : directory_order(dir.path())) EXPECT_TRUE(scan.index.has(n)) << n;
  EXPECT_EQ(scan.index.find_any_case("NOTES.TXT"), "notes.txt");
}

TEST(DirSearch, EndsWithEmptyAndStaysThere) {
  TempDir dir;
  ScopedChdir here(dir.path());
  DirSearch search;
  EXPECT_EQ(search.getnext(), "");  // before any getfirst
  EXPECT_EQ(search.getfirst("*.dbf"), "");
  EXPECT_EQ(search.getnext(), "");

  // The file appears only after a search came back empty, so finding it shows that getfirst reads
  // the folder again.
  touch(dir, "ONLY.DBF");
  EXPECT_EQ(search.getfirst("*.dbf"), "ONLY.DBF");
  EXPECT_EQ(search.getnext(), "");
  EXPECT_EQ(search.getnext(), "");
  EXPECT_EQ(search.getnext(), "");
}

TEST(DirSearch, GetfirstRestartsAPartialWalk) {
  TempDir dir;
  for (const char* n : {"ONE.DBF", "TWO.DBF", "THREE.DBF"}) touch(dir, n);
  ScopedChdir here(dir.path());
  DirSearch search;
  // Which file comes first depends on the file system, so the test remembers the first two names
  // instead of expecting particular ones.
  const std::string first = search.getfirst("*.dbf");
  const std::string second = search.getnext();
  EXPECT_NE(second, "");
  // One of the three names is still unread at this point; the restart must give the first name and
  // not that third one.
  EXPECT_EQ(search.getfirst("*.dbf"), first);
  EXPECT_EQ(search.getnext(), second);
  EXPECT_THAT(walk(search, "T*.dbf"), UnorderedElementsAre("TWO.DBF", "THREE.DBF"));
}

TEST(DirSearch, MaskWithADirectoryPart) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
  touch(dir, "sub/INNER.DBF");
  touch(dir, "OUTER.DBF");
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a search
  // that opened it that way would hang the test.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
  ScopedChdir here(dir.path());
  DirSearch search;
  EXPECT_THAT(walk(search, "sub/*.dbf"), ElementsAre("INNER.DBF"));
  EXPECT_THAT(walk(search, dir.path() + "/sub/*.dbf"), ElementsAre("INNER.DBF"));
  EXPECT_THAT(walk(search, "./*.dbf"), ElementsAre("OUTER.DBF"));
  // A directory part that is missing, a file or a FIFO fails like no match, at once.
  EXPECT_THAT(walk(search, "nowhere/*.dbf"), IsEmpty());
  EXPECT_THAT(walk(search, "OUTER.DBF/*.dbf"), IsEmpty());
  EXPECT_THAT(walk(search, "fifo/*.dbf"), IsEmpty());
  // With nothing after the slash the name pattern is empty, and no entry has an empty name. The
  // empty mask below ends the same way.
  EXPECT_THAT(walk(search, "sub/"), IsEmpty());
  EXPECT_THAT(walk(search, ""), IsEmpty());
}

TEST(DirSearch, NamesAreTheBytesOnDisk) {
  TempDir dir;
  const std::string odd = "\xFF\xFE name\t.dbf";
  // Two literals, because a hex escape swallows all hex digits after it: in "\x9Fe" the e would be
  // read as part of the number.
  const std::string utf8 =
      "Stra\xC3\x9F"
      "e.DBF";
  touch(dir, odd);
  touch(dir, utf8);
  DirSearch search;
  EXPECT_THAT(walk(search, dir.path() + "/*.dbf"), UnorderedElementsAre(odd, utf8));
}

TEST(DirSearch, ErrorSaysWhyTheSearchEndedEarly) {
  TempDir dir;
  touch(dir, "a.dbf");
  DirSearch search;
  EXPECT_EQ(search.error(), 0);
  EXPECT_EQ(walk(search, dir.path() + "/*.dbf").size(), 1u);
  EXPECT_EQ(search.error(), 0);
  EXPECT_THAT(walk(search, dir.file("missing") + "/*.dbf"), IsEmpty());
  EXPECT_EQ(search.error(), ENOENT);
  EXPECT_THAT(walk(search, dir.file("a.dbf") + "/*.dbf"), IsEmpty());
  // The folder part exists but is a regular file, which is told apart from the missing one above.
  EXPECT_EQ(search.error(), ENOTDIR);
  EXPECT_EQ(DirSearch::scan(dir.file("missing") + "/*.dbf").error, ENOENT);
  // A new search starts without the old one's failure.
  EXPECT_EQ(walk(search, dir.path() + "/*.dbf").size(), 1u);
  EXPECT_EQ(search.error(), 0);
}

TEST(DirSearch, UnreadableDirectoryGivesNothing) {
  TempDir dir;
  // The unprivileged child must be able to pass through the outer folder. Otherwise EACCES could
  // come from there and the test would pass without ever reaching "locked".
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.file("locked").c_str(), 0755), 0);
  touch(dir, "locked/A.DBF");
  ASSERT_EQ(::chmod(dir.file("locked").c_str(), 0), 0);
  // Permission bits do not bind root: the search runs as an unprivileged user.
  const int failures = test::run_in_child(
      [&] {
        DirSearch search;
        const bool empty = walk(search, dir.file("locked") + "/*.dbf").empty();
        // The verdict travels back as the return value, 0 for success, and the parent makes the
        // actual check.
        return empty && search.getnext().empty() && search.error() == EACCES ? 0 : 1;
      },
      true);
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tabscope
