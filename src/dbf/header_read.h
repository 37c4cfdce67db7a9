// Reading a table's header from its open file, for the screens and the listing alike:
// the prefix first, then as much more as it says, so that no more than the header is
// ever read, and the bytes decoded in whatever dialect they are.
#pragma once

#include <cstdint>
#include <string>

#include "base/status.h"
#include "dbf/table_header.h"

namespace tabscope {

// The header of the table file open at `fd` (not owned), `size` bytes long as fstat
// gave it and named `name` (for errors). A failed read is the DOS error naming `name`
// with its errno's words; bytes that hold no header are "no dbf" with why (see
// decode_table_header). A file that shrank since its size was taken is judged by what
// was really read. A header of up to 126 dBASE III fields is read to the stack.
Result<TableHeader> read_table_header(int fd, uint64_t size, const std::string& name);

}  // namespace tabscope
