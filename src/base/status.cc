/*
 * Builds failures and puts them into words. An errno goes through two separate switches, one for
 * the DOS code and one for the reason, and dos_from_errno joins the two. text() leaves the reason
 * out, so a caller that wants it shown must ask for reason() as well.
 */
#include "base/status.h"

#include <cerrno>
#include <cstring>

#include "base/text.h"

namespace tabscope {

Status Status::dos(int code, std::string file, std::string reason) {
  return Status(ErrorKind::kDos, code, std::move(file), std::move(reason));
}
Status Status::dos_from_errno(int err, std::string file) {
  return dos(dos_error_from_errno(err), std::move(file), errno_words(err));
}
Status Status::database(std::string word, std::string reason) {
  return Status(ErrorKind::kDatabase, 0, std::move(word), std::move(reason));
}

// Returns a changed copy and leaves this status as it was; an ok status stays ok, since the kind
// is carried over.
Status Status::because(std::string reason) const& {
  return Status(kind_, code_, detail_, std::move(reason));
}

std::string Status::text() const {
  switch (kind_) {
    case ErrorKind::kNone:
      return "";
    case ErrorKind::kDos:
      return "DOS error " + std::to_string(code_) + ", " + detail_;
    case ErrorKind::kDatabase:
      return "Database error " + detail_;
  }
  return "";
}

int dos_error_from_errno(int err) {
  switch (err) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    // A read-only file system shares the code of a refused permission, but errno_words tells the
    // two apart.
    case EROFS:
      return kDosAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDosWriteFault;
    case EIO:
      return kDosReadFault;
    case EEXIST:
      return kDosFileExists;
    default:
      return kDosGeneralFailure;
  }
}

std::string errno_words(int err) {
  switch (err) {
    case ENOENT:
      return "no such file";
    case ENOTDIR:
      return "a part of the path is not a directory";
    case EMFILE:
    case ENFILE:
      return "too many open files";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EIO:
      return "input/output error";
    case ELOOP:
      return "a symbolic link that loops";
    default:
      // ENOSPC, EROFS and EEXIST have a DOS code above but no words here, so they come out in the
      // C library's.
      return ascii_lower(std::strerror(err));
  }
}

}  // namespace tabscope
