/*
 * Writes through the stdio buffer, where a full count means only that the stream took the text, so
 * write_stream_text also flushes.
 */
#include "base/stream_text.h"

#include <cstring>
#include <string>

namespace tabscope {

bool put_stream_text(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

bool write_stream_text(std::FILE* stream, std::string_view text) {
  const bool written = put_stream_text(stream, text);
  // The flush stands first so that it runs even after a short write.
  return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

void report_write_failure(std::FILE* err, int error) {
  const std::string why = error != 0 ? std::strerror(error) : "output error";
  write_stream_text(err, "tabscope: cannot write: " + why + "\n");
}

}  // namespace tabscope
