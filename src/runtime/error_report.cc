#include "runtime/error_report.h"

#include "runtime/program_exit.h"
#include "screen/display_name.h"

namespace tabscope {

namespace {
constexpr int kQuestionCol = 60;
constexpr std::string_view kQuestion = "QUIT? (Q/A/I) ";
}  // namespace

std::string error_line(std::string_view proc, int statement, const Status& status) {
  // A file name is bytes from the disk: shown as glyphs, never as raw control bytes.
  const std::string kind =
      status.kind() == ErrorKind::kDos
          ? Status::dos(status.dos_code(), display_name(status.detail(), kCols)).text()
          : status.text();
  std::string text =
      "proc:" + std::string(proc) + " line:" + std::to_string(statement) + "  " + kind;
  // Columns 0 to 59 hold the message and the question starts at 60, so a longer message loses its
  // tail, not the procedure and line at its front.
  if (text.size() > kQuestionCol) text.resize(kQuestionCol);
  return text;
}

void report_error(Screen& screen, Keyboard& keyboard, std::string_view proc, int statement,
                  const Status& status) {
  if (status.is_ok()) return;
  const Cursor before = screen.cursor();
  screen.clear_row(0, 0);
  screen.say(0, 0, error_line(proc, statement, status));
  screen.say(0, kQuestionCol, kQuestion);
  for (;;) {
    switch (keyboard.wait_key()) {
      case 'q':
      case 'Q':
        throw ProgramExit{0};
      case 'a':
      case 'A':
        throw ProgramExit{1};
      case 'i':
      case 'I':
        screen.clear_row(0, 0);
        screen.set_cursor(before);
        return;
      // Other keys are ignored and the wait starts again.
      default:
        break;
    }
  }
}

}  // namespace tabscope
