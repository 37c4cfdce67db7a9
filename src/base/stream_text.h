// Writing the program's own text to a stream, and saying so when the stream refuses it.
#pragma once

#include <cstdio>
#include <string_view>

namespace tabscope {

// Writes all of `text` to `stream` (not owned), through its buffer; false when the
// stream refused it, with errno telling why where the system said.
bool put_stream_text(std::FILE* stream, std::string_view text);
// The same, then flushes the stream: false also when the flush fails.
bool write_stream_text(std::FILE* stream, std::string_view text);

// Puts "tabscope: cannot write: " and why (the errno `error`, or "output error" for 0)
// on `err`.
void report_write_failure(std::FILE* err, int error);

}  // namespace tabscope
