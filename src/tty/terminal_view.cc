#include "tty/terminal_view.h"

#include <algorithm>
#include <string_view>

#include "screen/screen.h"

namespace tabscope {

TerminalView view_for(int lines, int cols, int cursor_row) {
  if (lines < kMinRows || cols < kMinCols) return {TerminalView::kNotice, 0, 0};
  if (lines >= kRows) return {TerminalView::kWhole, 0, kRows};
  const int top = cursor_row >= kMinRows ? kRows - kMinRows : 0;
  return {TerminalView::kWindow, top, kMinRows};
}

namespace {
// The pieces a line may break between: each clause whole where it fits on a line of
// `width`, else its words.
std::vector<std::string> pieces(const std::vector<std::string>& clauses, std::size_t width) {
  std::vector<std::string> out;
  for (const std::string& clause : clauses) {
    if (clause.size() <= width) {
      out.push_back(clause);
      continue;
    }
    // Split by hand: a string stream would link the C++ runtime's whole locale machinery
    // into the program for this one rarely shown notice.
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    const std::string_view rest = clause;
    for (std::size_t at = rest.find_first_not_of(kBlanks); at != std::string_view::npos;) {
      const std::size_t end = std::min(rest.find_first_of(kBlanks, at), rest.size());
      out.emplace_back(rest.substr(at, std::min(end - at, width)));
      at = rest.find_first_not_of(kBlanks, end);
    }
  }
  return out;
}
}  // namespace

std::vector<std::string> notice_lines(int lines, int cols) {
  if (lines <= 0 || cols <= 0) return {};
  const std::vector<std::string> clauses = {
      "tabscope needs at least " + std::to_string(kMinCols) + "x" + std::to_string(kMinRows) + ";",
      "this terminal is " + std::to_string(cols) + "x" + std::to_string(lines) + ".",
      "Ctrl-C quits.",
  };
  const auto width = static_cast<std::size_t>(cols);
  std::vector<std::string> out;
  for (const std::string& piece : pieces(clauses, width)) {
    if (!out.empty() && out.back().size() + 1 + piece.size() <= width) {
      out.back() += " " + piece;
    } else {
      out.push_back(piece);
    }
  }
  if (out.size() > static_cast<std::size_t>(lines)) out.resize(static_cast<std::size_t>(lines));
  return out;
}

}  // namespace tabscope
