// The outcome of a table or file service: success, or one of the kinds of failure that
// the runtime error report shows. Its text is the report's text after the line number.
#pragma once

#include <string>
#include <utility>

namespace tabscope {

enum class ErrorKind { kNone, kDos, kDatabase, kTypeConflict, kUndefined };

// The words of the database errors the table services report: a file that is not a
// dBASE III table, and a field of a type the program does not know.
inline constexpr char kNoDbf[] = "no dbf";
inline constexpr char kFieldType[] = "field type";

class Status {
 public:
  Status() = default;
  static Status ok() { return Status(); }
  // A DOS error with its code and the name of the file concerned.
  static Status dos(int code, std::string file);
  // The DOS error that stands for the Linux errno value `err` (see dos_error_from_errno),
  // with the name of the file concerned.
  static Status dos_from_errno(int err, std::string file);
  // A database error with its word ("no dbf", "field type").
  static Status database(std::string word);
  static Status type_conflict(std::string operation);
  static Status undefined(std::string variable);

  bool is_ok() const { return kind_ == ErrorKind::kNone; }
  ErrorKind kind() const { return kind_; }
  int dos_code() const { return code_; }
  const std::string& detail() const { return detail_; }
  // "  DOS error 2, X.DBF", "  Database error no dbf", ... ; "" when ok.
  std::string text() const;

 private:
  Status(ErrorKind kind, int code, std::string detail)
      : kind_(kind), code_(code), detail_(std::move(detail)) {}
  ErrorKind kind_ = ErrorKind::kNone;
  int code_ = 0;
  std::string detail_;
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

}  // namespace tabscope
