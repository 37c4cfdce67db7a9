/*
 * Builds a failure from a kind, a code and a detail string, and words it for the report by its
 * kind. Only the DOS factories take a code; the others store 0. Several errno values share one DOS
 * code, so the errno cannot be recovered from a Status.
 */
#include "base/status.h"

#include <cerrno>

namespace tabscope {

Status Status::dos(int code, std::string file) {
  return Status(ErrorKind::kDos, code, std::move(file));
}
Status Status::dos_from_errno(int err, std::string file) {
  return dos(dos_error_from_errno(err), std::move(file));
}
Status Status::database(std::string word) {
  return Status(ErrorKind::kDatabase, 0, std::move(word));
}
Status Status::type_conflict(std::string operation) {
  return Status(ErrorKind::kTypeConflict, 0, std::move(operation));
}
Status Status::undefined(std::string variable) {
  return Status(ErrorKind::kUndefined, 0, std::move(variable));
}

std::string Status::text() const {
  // The switch names every kind and has no default, so a compiler can warn when a new kind is
  // added without its text.
  switch (kind_) {
    case ErrorKind::kNone:
      return "";
    case ErrorKind::kDos:
      return "  DOS error " + std::to_string(code_) + ", " + detail_;
    case ErrorKind::kDatabase:
      return "  Database error " + detail_;
    case ErrorKind::kTypeConflict:
      return "  Type conflict in " + detail_;
    case ErrorKind::kUndefined:
      return "  Undefined " + detail_;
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
    // ELOOP and ENAMETOOLONG, for instance, end up here as 31.
    default:
      return kDosGeneralFailure;
  }
}

}  // namespace tabscope
