#include "picker/getfile.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "picker/scroll.h"
#include "screen/display_name.h"
#include "runtime/keys.h"

namespace tabscope {

namespace {

constexpr int kMessageRow = 21;
constexpr int kHintRow = 22;
constexpr int kMessageSeconds = 3;
// Corners and edges in the order box() takes them, then the blank that fills the frame.
constexpr std::string_view kFrame = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA ";
constexpr std::string_view kNoMatch = "No matching files for ";

struct Frame {
  int trow, lcol, brow, rcol;

  int first_row() const { return trow + 1; }
  int last_row() const { return brow - 1; }
  int inner_width() const { return std::max(rcol - lcol - 1, 0); }
};

// The list line of a name: a blank, the name as shown, blanks to the frame's inner width.
std::string list_line(const Frame& f, const std::string& name) {
  std::string line = " " + display_name(name, f.inner_width() - 1);
  line.resize(static_cast<std::size_t>(f.inner_width()), ' ');
  return line;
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
void show_message(Session& s, std::string_view message) {
  s.screen.clear_row(kMessageRow, 0);
  s.screen.say(kMessageRow, 0, message);
  s.keyboard.inkey(kMessageSeconds);
}

class NameList {
 public:
  NameList(Session& s, const Frame& f, const std::vector<std::string>& names)
      : s_(s), f_(f), names_(names), row_(f.first_row()) {}

  // Fills the frame from the first name down and puts the bar on it.
  void show() {
    for (int r = f_.first_row(); r <= f_.last_row() && r - f_.first_row() < count(); ++r) {
      write(r, r - f_.first_row());
    }
    highlight();
  }

  // Moves the bar one name up (-1) or down (+1), scrolling at the frame's edges; does
  // nothing at either end of the list.
  void step(int by) {
    const int target = current_ + by;
    if (target < 0 || target >= count()) return;
    s_.screen.set_color(s_.c_cyan);
    write(row_, current_);
    const bool at_edge = by < 0 ? row_ == f_.first_row() : row_ == f_.last_row();
    if (at_edge) {
      scroll(s_.screen, f_.first_row(), f_.lcol + 1, f_.last_row(), f_.rcol - 1, 1, by < 0 ? 1 : 0,
             s_.c_cyan);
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
    s_.screen.say(row, f_.lcol + 1, list_line(f_, names_[static_cast<std::size_t>(entry)]));
  }
  void highlight() {
    s_.screen.set_color(s_.r_cyan);
    write(row_, current_);
    s_.screen.set_color(s_.c_cyan);
  }

  Session& s_;
  const Frame f_;
  const std::vector<std::string>& names_;
  int current_ = 0;
  int row_;
};

void draw_opening(Session& s, const Frame& f) {
  s.clear();
  s.screen.box(f.trow, f.lcol, f.brow, f.rcol, kFrame);
  s.screen.say(f.trow - 1, f.lcol, " Database Directory");
  s.screen.say(kMessageRow, 0, "Please wait...");
  s.screen.say(kHintRow, 0, "Cursor up/down, CR to select, ESC to exit");
}

// Runs the choosing loop until Enter (the highlighted name) or Escape ("").
std::string choose(Session& s, NameList& list) {
  for (;;) {
    switch (s.keyboard.wait_key()) {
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

void getfile(Session& session, std::string_view mask, std::string& file, int trow, int lcol,
             int brow, int rcol) {
  ScreenGuard guard(session.screen);
  const Frame frame{trow, lcol, brow, rcol};
  file.clear();
  draw_opening(session, frame);
  // Reading a large or slow directory takes a moment: let the message be seen meanwhile.
  session.keyboard.present();
  const std::optional<std::vector<std::string>> names = read_names(session.search, mask);
  if (!names) {
    show_message(session, "Too many files....");
    return;
  }
  if (names->empty()) {
    const auto room = static_cast<int>(kCols - kNoMatch.size());
    show_message(session, std::string(kNoMatch) + display_name(mask, room));
    return;
  }
  NameList list(session, frame, *names);
  list.show();
  file = choose(session, list);
}

}  // namespace tabscope
