#include "base/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/dos_pattern.h"
#include "base/text.h"

namespace tabscope {

namespace {

struct DirCloser {
  // The search reports nothing, and the stream is gone whatever closedir answers.
  void operator()(DIR* dir) const { (void)::closedir(dir); }
};
using DirStream = std::unique_ptr<DIR, DirCloser>;

// Opens `path` as a directory without blocking; null on any failure, with errno telling
// why. The C library opens it as the search needs (O_DIRECTORY, which refuses a FIFO
// before it is opened, O_NONBLOCK and O_CLOEXEC) and asks no more of the descriptor.
DirStream open_directory(const std::string& path) {
  return DirStream(::opendir(path.c_str()));
}

enum class EntryKind { kListed, kSkipped, kFailed };

// Whether `entry` of the open directory `dir_fd` is listed: a regular file, or a link
// that leads to one; with `unreachable`, also a link into a place we may not look,
// which may well lead to a table. The kind the directory itself gives settles all but
// links (and file systems that give none); those are looked at with stat only: nothing
// is opened, so a FIFO cannot block.
EntryKind classify(int dir_fd, const dirent& entry, bool unreachable) {
  if (entry.d_type == DT_REG) return EntryKind::kListed;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return EntryKind::kSkipped;
  struct stat st {};
  if (::fstatat(dir_fd, entry.d_name, &st, 0) == 0) {
    return S_ISREG(st.st_mode) ? EntryKind::kListed : EntryKind::kSkipped;
  }
  if (errno == EACCES) {  // a link into a place we may not look
    return unreachable ? EntryKind::kListed : EntryKind::kSkipped;
  }
  switch (errno) {
    case ENOENT:        // a dangling link, or the entry went away meanwhile
    case ELOOP:         // a link that loops
    case ENOTDIR:       // a link through something that is not a directory
    case ENAMETOOLONG:  // a link whose target cannot be resolved
    case EOVERFLOW:
      return EntryKind::kSkipped;
    default:
      return EntryKind::kFailed;
  }
}

}  // namespace

struct DirSearch::State {
  DirStream dir;
  int dir_fd = -1;
  std::string pattern;
  int error = 0;
  FolderIndex* every = nullptr;  // when set, gets every name read
  bool unreachable = false;      // links into places we may not look are listed

  void start(std::string_view mask) {
    dir.reset();
    error = 0;
    pattern = std::string(split_folder(mask).name);
    dir = open_directory(folder_of(mask));
    if (!dir) {
      error = errno;
    } else if ((dir_fd = ::dirfd(dir.get())) < 0) {
      error = errno;
      dir.reset();
    }
  }

  // The next listed name, or "" (and the search closed) at its end or on any failure.
  std::string next() {
    while (dir) {
      // readdir gives null both at the end and on an error (errno set); both end the
      // search.
      errno = 0;
      const dirent* entry = ::readdir(dir.get());
      if (entry == nullptr) {
        error = errno;
        break;
      }
      const char* name = entry->d_name;
      if (every != nullptr) every->add(name);
      if (name[0] == '.' || !matches_dos_pattern(pattern, name)) continue;
      const EntryKind kind = classify(dir_fd, *entry, unreachable);
      if (kind == EntryKind::kListed) return name;
      if (kind == EntryKind::kFailed) {
        error = errno;
        break;
      }
    }
    dir.reset();
    return "";
  }
};

DirSearch::DirSearch() : state_(std::make_unique<State>()) {}
DirSearch::~DirSearch() = default;

std::string DirSearch::getfirst(std::string_view mask) {
  state_->start(mask);
  return state_->next();
}

std::string DirSearch::getnext() {
  return state_->next();
}

int DirSearch::error() const {
  return state_->error;
}

FolderScan DirSearch::scan(std::string_view mask) {
  FolderScan scan;
  State walk;
  walk.every = &scan.index;
  walk.unreachable = true;
  walk.start(mask);
  for (std::string name = walk.next(); !name.empty(); name = walk.next()) {
    scan.names.push_back(std::move(name));
  }
  scan.error = walk.error;
  scan.index.index(scan.error);
  return scan;
}

}  // namespace tabscope
