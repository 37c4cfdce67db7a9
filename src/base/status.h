// The outcome of a table or file service: success, or one of the kinds of failure that
// the runtime error report shows, with why in plain words; and a value or the failure
// that stands for it.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tabscope {

enum class ErrorKind { kNone, kDos, kDatabase };

// The words of the database errors the table services report: a file that is not a
// dBASE III table, and a field of a type the program does not know.
inline constexpr char kNoDbf[] = "no dbf";
inline constexpr char kFieldType[] = "field type";

class Status {
 public:
  Status() = default;
  static Status ok() { return Status(); }
  // A DOS error with its code, the name of the file concerned and why ("no such file").
  static Status dos(int code, std::string file, std::string reason = "");
  // The DOS error that stands for the Linux errno value `err` (see dos_error_from_errno),
  // with the name of the file concerned, and errno_words(err) as its reason.
  static Status dos_from_errno(int err, std::string file);
  // A database error with its word ("no dbf", "field type") and why ("version byte 30h").
  static Status database(std::string word, std::string reason = "");

  bool is_ok() const { return kind_ == ErrorKind::kNone; }
  ErrorKind kind() const { return kind_; }
  int dos_code() const { return code_; }
  // The file of a DOS error, the word of a database error.
  const std::string& detail() const { return detail_; }
  // Why, in plain words; "" when ok or not known.
  const std::string& reason() const { return reason_; }
  // "DOS error 2, X.DBF", "Database error no dbf", ... ; "" when ok.
  std::string text() const;
  // The same status with `reason` as its reason.
  Status because(std::string reason) const&;

 private:
  Status(ErrorKind kind, int code, std::string detail, std::string reason)
      : kind_(kind), code_(code), detail_(std::move(detail)), reason_(std::move(reason)) {}
  ErrorKind kind_ = ErrorKind::kNone;
  int code_ = 0;
  std::string detail_;
  std::string reason_;
};

// A value, or the failed Status that stands where it would be. A Result made from a
// Status must be made from a failed one.
template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}            // NOLINT: a value is a success
  Result(Status failure) : status_(std::move(failure)) {}  // NOLINT: a failure
  bool is_ok() const { return value_.has_value(); }
  const Status& status() const { return status_; }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }

 private:
  Status status_;
  std::optional<T> value_;
};

// The DOS error codes the program reports.
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyOpenFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosWriteFault = 29;
inline constexpr int kDosReadFault = 30;
inline constexpr int kDosGeneralFailure = 31;
inline constexpr int kDosFileExists = 80;

// The DOS error code that stands for a Linux errno value: ENOENT file not found; ENOTDIR
// path not found; EMFILE, ENFILE too many open files; EACCES, EPERM, EROFS access
// denied; ENOSPC, EDQUOT, EFBIG write fault; EIO read fault; EEXIST file exists; any
// other general failure.
int dos_error_from_errno(int err);

// The program's words for the errno value `err`, in lower case: "no such file",
// "permission denied", "a part of the path is not a folder", "a symbolic link that
// loops", ...; for one it has no words of its own, the C library's, in lower case.
std::string errno_words(int err);

}  // namespace tabscope
