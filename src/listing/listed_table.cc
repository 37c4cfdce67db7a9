#include "listing/listed_table.h"

namespace tabscope {

std::string error_words(const Status& status) {
  const std::string text = status.text();
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? "" : text.substr(start);
}

}  // namespace tabscope
