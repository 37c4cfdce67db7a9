// The outcome of a table or file service: success, or one of the kinds of failure that
// the runtime error report shows. Its text is the report's text after the line number.
#pragma once

#include <string>

namespace tabscope {

enum class ErrorKind { kNone, kDos, kDatabase, kTypeConflict, kUndefined };

class Status {
 public:
  Status() = default;
  static Status ok() { return Status(); }
  // A DOS error with its code and the name of the file concerned.
  static Status dos(int code, std::string file);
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

// The DOS error code that stands for a Linux errno value.
int dos_error_from_errno(int err);

}  // namespace tabscope
