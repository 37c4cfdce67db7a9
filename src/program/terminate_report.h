// What the program says when the C++ runtime gives up on it (std::terminate: an exception
// that nothing catches where nothing may throw): one line on standard error, then abort.
// main makes it the runtime's handler from the start, in place of the runtime's own,
// which says the same but links the runtime's demangler for the exception's type name.
#pragma once

namespace tabscope {

// Writes "tabscope: terminate called after throwing: WHAT" (what() of the exception in
// flight, when it is a std::exception), "... after throwing an exception" (any other), or
// "tabscope: terminate called without an active exception" to standard error, and
// aborts, as the runtime's handler does.
[[noreturn]] void report_terminate();

}  // namespace tabscope
