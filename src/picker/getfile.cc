#include "picker/getfile.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "picker/scroll.h"
#include "runtime/keys.h"
#include "screen/display_name.h"

namespace tabscope {

namespace {

constexpr int kMessageRow = 21;
constexpr int kHintRow = 22;
constexpr int kMessageSeconds = 3;
// Corners and edges in the order box() takes them, then the blank that fills the frame.
constexpr std::string_view kFrameGlyphs = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA ";
constexpr std::string_view kNoMatch = "No matching files for ";

int first_row(const PickerBox& f) {
  return f.trow + 1;
}
int last_row(const PickerBox& f) {
  return f.brow - 1;
}
int inner_width(const PickerBox& f) {
  return std::max(f.rcol - f.lcol - 1, 0);
}

// The list line of a name: a blank, the name as shown, blanks to the frame's inner width
// (at most the screen's), made in `room` and viewed from there.
std::string_view list_line(const PickerBox& f, const std::string& name,
                           std::array<char, kCols>& room) {
  const auto width = static_cast<std::size_t>(std::min(inner_width(f), kCols));
  room.fill(' ');
  const std::string shown = display_name(name, inner_width(f) - 1);
  std::copy_n(shown.begin(), std::min(shown.size(), width > 0 ? width - 1 : 0), room.begin() + 1);
  return {room.data(), width};
}

// Every matching name in the search's order, or nothing when there are too many to list.
std::optional<std::vector<std::string>> read_names(DirSearch& search, std::string_view mask) {
  std::vector<std::string> names;
  for (std::string name = search.getfirst(mask); !name.empty(); name = search.getnext()) {
    if (names.size() == kMaxListedFiles) return std::nullopt;
    names.push_back(std::move(name));
  }
  return names;
}

// Replaces "Please wait..." with `message` and lets it stand for a while or until a key.
void show_message(Screen& screen, Keyboard& keyboard, std::string_view message) {
  screen.clear_row(kMessageRow, 0);
  screen.say(kMessageRow, 0, message);
  keyboard.inkey(kMessageSeconds);
}

class NameList {
 public:
  // None is owned; all outlive the list.
  NameList(Screen& screen, const ColorScheme& scheme, const PickerBox& f,
           const std::vector<std::string>& names)
      : screen_(screen), scheme_(scheme), f_(f), names_(names), row_(first_row(f)) {}

  // Fills the frame from the first name down and puts the bar on it.
  void show() {
    for (int r = first_row(f_); r <= last_row(f_) && r - first_row(f_) < count(); ++r) {
      write(r, r - first_row(f_));
    }
    highlight();
  }

  // Moves the bar one name up (-1) or down (+1), scrolling at the frame's edges; does
  // nothing at either end of the list.
  void step(int by) {
    const int target = current_ + by;
    if (target < 0 || target >= count()) return;
    screen_.set_color(scheme_.c_cyan);
    write(row_, current_);
    const bool at_edge = by < 0 ? row_ == first_row(f_) : row_ == last_row(f_);
    if (at_edge) {
      scroll(screen_, first_row(f_), f_.lcol + 1, last_row(f_), f_.rcol - 1, 1, by < 0 ? 1 : 0,
             scheme_.c_cyan.text());
    } else {
      row_ += by;
    }
    current_ = target;
    highlight();
  }

  const std::string& current() const { return names_[static_cast<std::size_t>(current_)]; }

 private:
  int count() const { return static_cast<int>(names_.size()); }
  void write(int row, int entry) {
    std::array<char, kCols> room;
    screen_.say(row, f_.lcol + 1, list_line(f_, names_[static_cast<std::size_t>(entry)], room));
  }
  void highlight() {
    screen_.set_color(scheme_.r_cyan);
    write(row_, current_);
    screen_.set_color(scheme_.c_cyan);
  }

  Screen& screen_;
  const ColorScheme& scheme_;
  const PickerBox f_;
  const std::vector<std::string>& names_;
  int current_ = 0;
  int row_;
};

void draw_opening(Screen& screen, const PickerBox& f) {
  screen.clear();
  screen.box(f.trow, f.lcol, f.brow, f.rcol, kFrameGlyphs);
  screen.say(f.trow - 1, f.lcol, " Database Directory");
  screen.say(kMessageRow, 0, "Please wait...");
  screen.say(kHintRow, 0, "Cursor up/down, CR to select, ESC to exit");
}

// Runs the choosing loop until Enter (the highlighted name) or Escape ("").
std::string choose(Keyboard& keyboard, NameList& list) {
  for (;;) {
    switch (keyboard.wait_key()) {
      case kKeyEscape:
        return "";
      case kKeyEnter:
        return list.current();
      case kKeyUp:
        list.step(-1);
        break;
      case kKeyDown:
        list.step(+1);
        break;
      default:
        break;
    }
  }
}

}  // namespace

std::string getfile(Screen& screen, Keyboard& keyboard, DirSearch& search,
                    const ColorScheme& scheme, std::string_view mask, const PickerBox& frame) {
  ScreenGuard guard(screen);
  // The frame, its messages and the list reach the terminal together, in one update, at
  // the first key wait; reading even a directory of 100 000 names takes a few ms.
  draw_opening(screen, frame);
  const std::optional<std::vector<std::string>> names = read_names(search, mask);
  if (!names) {
    show_message(screen, keyboard, "Too many files....");
    return "";
  }
  if (names->empty()) {
    const auto room = static_cast<int>(kCols - kNoMatch.size());
    show_message(screen, keyboard, std::string(kNoMatch) + display_name(mask, room));
    return "";
  }
  NameList list(screen, scheme, frame, *names);
  list.show();
  return choose(keyboard, list);
}

}  // namespace tabscope
