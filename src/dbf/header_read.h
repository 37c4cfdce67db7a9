// Reading a table's header from its open file, for the screens and the listing alike:
// the prefix first, then as much more as it says, so that no more than the header is
// read (or, for the listing, the first block at once, and more only for a longer
// header), and the bytes decoded in whatever dialect they are.
#pragma once

#include <cstdint>
#include <string>

#include "base/status.h"
#include "dbf/table_header.h"

namespace tabscope {

// How a header is read: the prefix, then exactly the rest of the header (the screens
// read no byte past it); or the first kHeaderBlock bytes in one read, where most headers
// fit, then the rest of a longer one (the listing, where one read a table is the cost
// that counts; the bytes past the header are a fixed amount, whatever the table's size).
enum class HeaderRead { kExact, kFirstBlock };
inline constexpr std::size_t kHeaderBlock = 4096;

// The header of the table file open at `fd` (not owned), `size` bytes long as fstat
// gave it and named `name` (for errors), read as `how` says; the header is the same
// either way. A failed read is the DOS error naming `name` with its errno's words;
// bytes that hold no header are "no dbf" with why (see decode_table_header). A file
// that shrank since its size was taken is judged by what was really read. A header of
// up to 126 dBASE III fields is read to the stack.
Result<TableHeader> read_table_header(int fd, uint64_t size, const std::string& name,
                                      HeaderRead how = HeaderRead::kExact);

}  // namespace tabscope
