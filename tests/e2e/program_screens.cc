/*
 * Builds the full screen the program should show, cell by cell, and compares it with what the
 * terminal holds. The builders for the picker and for a table's structure paint text into an
 * ExpectedScreen in the order given, so a later put overwrites an earlier one. A Scheme supplies
 * nearly all the attributes, as PC text attribute bytes. shows() then judges each cell by the rule
 * for the terminal's look (sixteen colours, eight or monochrome) and checks the cursor when the
 * expected screen has one. wait_for_screen() repeats that comparison while output is still
 * arriving.
 */
#include "e2e/program_screens.h"

#include <algorithm>
#include <sstream>

namespace tabscope::e2e {

namespace {

// The code points of UTF-8 text (the texts here are valid UTF-8).
std::u32string decode_utf8(std::string_view text) {
  // The lead byte gives the number of continuation bytes, and 0x3F >> extra keeps just its payload
  // bits. For "═" (E2 95 90) extra is 2, so 0xE2 & 0x0F = 2, then 0x95, then 0x2550. The i + k
  // test keeps a sequence cut off at the end from reading past the text.
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k) {
      cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out += cp;
    i += 1 + extra;
  }
  return out;
}

std::string hex(int attr) {
  static const char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(attr >> 4) & 15], kDigits[attr & 15], 'h'};
}

// A cell of the terminal seen in monochrome: what an attribute turns into there.
struct MonoLook {
  bool blank;
  bool reverse;
  bool underline;
  bool bold;
};

// Bits 0-2 are the foreground, bit 3 intensity and bits 4-6 the background; bit 7 is ignored. So
// 0x70 is reverse, 0x01 underlined, 0x0F bold, and 0x00 or 0x08 blank. Blank wins over intensity,
// so 0x08 must not come out bold.
MonoLook mono_look(int attr) {
  const int fg = attr & 7;
  const int bg = (attr >> 4) & 7;
  const bool blank = fg == 0 && bg == 0;
  return {blank, fg == 0 && bg == 7, fg == 1, !blank && (attr & 8) != 0};
}

// Why `got` does not show `want` in sixteen colours, or "" when it does.
std::string color_difference(const TermCell& got, const ExpectedCell& want) {
  const std::optional<int> attr = pc_attr_sixteen(got);
  // Bold, reverse or underline counts as a difference even when the colours match, because in this
  // look the colours alone must carry the attribute. An empty `attr` never equals want.attr, so a
  // cell whose colours have no PC attribute fails too and its raw colour numbers are printed.
  const bool styled = got.bold || got.reverse || got.underline;
  if (got.glyph == want.glyph && attr == want.attr && !styled) return "";
  std::ostringstream why;
  why << "want '" << utf8(want.glyph) << "' " << hex(want.attr) << ", got '" << utf8(got.glyph)
      << "' "
      << (attr ? hex(*attr) : "fg " + std::to_string(got.fg) + " bg " + std::to_string(got.bg));
  if (styled) why << " with bold/reverse/underline";
  return why.str();
}

// The same in eight colours, where the blink bit is dropped and intensity is bold.
std::string eight_difference(const TermCell& got, const ExpectedCell& want) {
  const std::optional<int> attr = pc_attr_eight(got);
  // Bit 7 is masked off before comparing, so 0x8E and 0x0E are the same here. Unlike the
  // sixteen-colour check, bold is not rejected, since it is how intensity arrives.
  const int wanted = want.attr & 0x7F;
  if (got.glyph == want.glyph && attr == wanted && !got.reverse && !got.underline) return "";
  std::ostringstream why;
  why << "want '" << utf8(want.glyph) << "' " << hex(wanted) << ", got '" << utf8(got.glyph) << "' "
      << (attr ? hex(*attr) : "no eight-colour attribute");
  return why.str();
}

// The same in monochrome.
std::string mono_difference(const TermCell& got, const ExpectedCell& want) {
  const MonoLook m = mono_look(want.attr);
  // A cell with black on black is invisible in monochrome, so a space is expected whatever the
  // glyph was.
  const char32_t glyph = m.blank ? U' ' : want.glyph;
  if (got.glyph == glyph && got.reverse == m.reverse && got.underline == m.underline &&
      got.bold == m.bold) {
    return "";
  }
  std::ostringstream why;
  why << "want '" << utf8(glyph) << "' reverse " << m.reverse << " underline " << m.underline
      << " bold " << m.bold << ", got '" << utf8(got.glyph) << "' reverse " << got.reverse
      << " underline " << got.underline << " bold " << got.bold;
  return why.str();
}

std::string cell_difference(const TermCell& got, const ExpectedCell& want, Look look) {
  switch (look) {
    case Look::kColor:
      return color_difference(got, want);
    case Look::kEight:
      return eight_difference(got, want);
    case Look::kMono:
      break;
  }
  return mono_difference(got, want);
}

// Caps the cells listed in a failure message; shows() still counts the ones beyond it.
constexpr int kMaxReported = 12;

// `glyph` (UTF-8) `n` times over.
std::string repeat(std::string_view glyph, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += glyph;
  return out;
}

// A value too wide for its field becomes asterisks rather than spilling over and shifting what
// follows: 1000 in width 3 gives "***", while 7 gives "  7".
std::string right_aligned(int64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) > width) return std::string(width, '*');
  return std::string(width - digits.size(), ' ') + digits;
}

// Pads but never cuts. The comparison comes first because the subtraction is unsigned and would
// wrap for a text longer than `width`.
std::string padded(const std::string& text, std::size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// The 24-character line of field `number` (from 1).
std::string field_line(int number, const ShownField& f) {
  // Only C and N fields show their decimal count; the others show 0 whatever the descriptor holds.
  const int dec = f.type == 'C' || f.type == 'N' ? f.dec : 0;
  return right_aligned(number, 3) + " " + padded(f.name, 10) + " " + f.type + "  " +
         right_aligned(f.len, 3) + " " + right_aligned(dec, 2);
}

int type_attr(const Scheme& s, char type) {
  switch (type) {
    case 'C':
      return s.c_magenta;
    case 'D':
      return s.c_green;
    case 'L':
      return s.c_cyan;
    case 'M':
      return s.c_red;
    case 'N':
      return s.c_yellow;
    default:
      return 0x07;
  }
}

void put_field(ExpectedScreen& screen, const Scheme& s, const ShownTable& t, int number, int row,
               int col) {
  // Numbers past the last field are skipped, so callers can walk a fixed grid and leave the unused
  // slots as they were.
  if (number > static_cast<int>(t.fields.size())) return;
  const ShownField& f = t.fields[number - 1];
  screen.put(row, col, field_line(number, f), type_attr(s, f.type));
}

// Both titles must be exactly `inner` characters wide, or the right border lands in the wrong
// column.
void boxed_heading(ExpectedScreen& screen, const Scheme& s, int col, int inner,
                   const std::string& title, const std::string& titles) {
  screen.put(0, col, "╔" + repeat("═", inner) + "╗", s.c_cyan);
  screen.put(1, col, "║" + title + "║", s.c_cyan);
  screen.put(2, col, "║" + titles + "║", s.c_cyan);
  screen.put(3, col, "║" + repeat("─", inner) + "║", s.c_cyan);
}

// The box grows with the table: with 18 fields, the most that come here, the bottom border is on
// row 22. Cells between the field text and the right border keep the attribute the screen was
// created with.
void one_column(ExpectedScreen& screen, const Scheme& s, const ShownTable& t) {
  boxed_heading(screen, s, 22, 35,
                "  dB3 STRUCTURE FOR:               ", "    FLD FIELDNAME TYP LEN DEC      ");
  screen.put(1, 44, t.fname, s.c_yellow);
  const int n = static_cast<int>(t.fields.size());
  for (int k = 0; k < n; ++k) {
    screen.put(4 + k, 22, "║ ", s.c_cyan);
    put_field(screen, s, t, k + 1, 4 + k, 27);
    screen.put(4 + k, 58, "║", s.c_cyan);
  }
  screen.put(4 + n, 22, "╚" + repeat("═", 35) + "╝", s.c_cyan);
}

void two_columns(ExpectedScreen& screen, const Scheme& s, const ShownTable& t) {
  boxed_heading(screen, s, 13, 54, "           dBASE3 STRUCTURE FOR:                      ",
                " FLD FIELDNAME TYP LEN DEC  FLD FIELDNAME TYP LEN DEC ");
  screen.put(1, 47, t.fname, s.c_yellow);
  // All 18 rows are drawn even when the right half is short. Row r holds fields r + 1 and r + 19,
  // so with 20 fields the right column has just 19 and 20.
  for (int r = 0; r < 18; ++r) {
    screen.put(4 + r, 13, "║ ", s.c_cyan);
    put_field(screen, s, t, r + 1, 4 + r, 15);
    put_field(screen, s, t, r + 19, 4 + r, 42);
    screen.put(4 + r, 68, "║", s.c_cyan);
  }
  screen.put(22, 13, "╚" + repeat("═", 54) + "╝", s.c_cyan);
}

void three_columns(ExpectedScreen& screen, const Scheme& s, const ShownTable& t, int page) {
  screen.put(1, 1, "                     dBASE3 STRUCTURE FOR:", s.c_cyan);
  screen.put(2, 1,
             "FLD FIELDNAME TYP LEN DEC  FLD FIELDNAME TYP LEN DEC  FLD FIELDNAME TYP LEN DEC",
             s.c_cyan);
  screen.put(3, 1, repeat("─", 79), s.c_cyan);
  screen.put(1, 44, t.fname, s.c_yellow);
  // Three pages of 54 fields are the limit; a larger table gets the heading and no field lines.
  if (t.fields.size() > 162) return;
  // This must come before the fields, which it would otherwise erase. It starts at column 1, so
  // column 0 keeps its earlier attribute.
  screen.blank_rest(4, 1, page == 1 ? s.c_cyan : s.c_yellow);
  for (int k = 0; k < 3; ++k) {
    for (int r = 0; r < 18; ++r) {
      // Fields run down each column of 18 before moving right: page 2, k = 1, r = 0 is field 54 +
      // 18 + 1 = 73, at row 4, column 28.
      put_field(screen, s, t, 54 * (page - 1) + 18 * k + r + 1, 4 + r, 1 + 27 * k);
    }
  }
}

void summary_line(ExpectedScreen& screen, const Scheme& s, const ShownTable& t) {
  // The count starts at 1 for the deletion flag byte that precedes the fields in every dBASE
  // record.
  int64_t total = 1;
  int64_t memo = 0;
  for (const ShownField& f : t.fields) {
    if (f.type == 'M') {
      memo += f.len;
    } else {
      // For a C field the decimal byte serves as the high byte of the length, so length 44 with 1
      // decimal is 44 + 256 = 300 bytes.
      total += f.type == 'C' ? f.len + 256 * f.dec : f.len;
    }
  }
  screen.put(24, 1, "Bytes Used: ", s.c_cyan);
  screen.put(24, 13, right_aligned(total, 4), s.c_red);
  screen.put(24, 17, " Plus", s.c_magenta);
  screen.put(24, 23, right_aligned(memo, 3), s.c_red);
  screen.put(24, 26, " Memo Bytes", s.c_magenta);
  screen.put(24, 40, right_aligned(t.records, 6), s.c_white);
  screen.put(24, 46, " Records", s.c_yellow);
}

}  // namespace

ExpectedScreen::ExpectedScreen(int blank_attr) {
  for (auto& row : cells_) row.fill(ExpectedCell{U' ', blank_attr});
}

// One code point fills one cell. Text past the right edge is dropped, not wrapped; `row` is not
// checked, so it must be on the screen.
void ExpectedScreen::put(int row, int col, std::string_view text, int attr) {
  for (char32_t cp : decode_utf8(text)) {
    if (col >= kScreenCols) break;
    cells_[row][col++] = ExpectedCell{cp, attr};
  }
}

void ExpectedScreen::blank_rest(int row, int col, int attr) {
  for (int r = row; r < kScreenRows; ++r) {
    for (int c = col; c < kScreenCols; ++c) cells_[r][c] = ExpectedCell{U' ', attr};
  }
}

ExpectedScreen without_utf8(const ExpectedScreen& screen) {
  // The two strings pair up by position, so they must stay the same length and order. "─" maps to
  // itself; without that entry it would turn into "?" below.
  static const std::u32string kDouble = U"╔═╗║╚╝─";
  static const std::u32string kSingle = U"┌─┐│└┘─";
  ExpectedScreen out = screen;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      char32_t& glyph = out.at(r, c).glyph;
      const std::size_t frame = kDouble.find(glyph);
      if (frame != std::u32string::npos) {
        glyph = kSingle[frame];
      } else if (glyph >= 0x7F) {
        glyph = U'?';
      }
    }
  }
  return out;
}

::testing::AssertionResult shows(const PtyTerminal& pty, const ExpectedScreen& want, Look look) {
  std::ostringstream why;
  int wrong = 0;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const std::string d = cell_difference(pty.cell(r, c), want.at(r, c), look);
      if (d.empty()) continue;
      if (++wrong <= kMaxReported) why << "  (" << r << "," << c << ") " << d << "\n";
    }
  }
  // An expected screen with no cursor set leaves the cursor unchecked.
  if (want.cursor()) {
    const VTermPos got = pty.cursor();
    if (!pty.cursor_visible()) {
      ++wrong;
      why << "  the cursor is hidden\n";
    }
    if (got.row != want.cursor()->row || got.col != want.cursor()->col) {
      ++wrong;
      why << "  cursor at (" << got.row << "," << got.col << "), want (" << want.cursor()->row
          << "," << want.cursor()->col << ")\n";
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " cells differ:\n"
                                       << why.str() << "screen:\n"
                                       << pty.screen_text();
}

::testing::AssertionResult wait_for_screen(PtyTerminal& pty, const ExpectedScreen& want,
                                           Look look) {
  pty.wait_until([&] { return static_cast<bool>(shows(pty, want, look)); });
  // Compares once more after the wait, whether it succeeded or not, so that a failure describes
  // the screen as it finally stood.
  return shows(pty, want, look);
}

// `first` and `bar` are indexes into `names`, not rows: with first = 3 and bar = 5 the bar is on
// row 6 + 5 - 3 = 8. At most 14 names fit in the frame.
ExpectedScreen picker_screen(const Scheme& s, const std::vector<std::string>& names, int first,
                             int bar) {
  ExpectedScreen screen(s.c_cyan);
  screen.put(4, 30, " Database Directory", s.c_cyan);
  screen.put(5, 30, "╔" + repeat("═", 19) + "╗", s.c_cyan);
  for (int r = 6; r < 20; ++r) {
    screen.put(r, 30, "║", s.c_cyan);
    screen.put(r, 50, "║", s.c_cyan);
  }
  screen.put(20, 30, "╚" + repeat("═", 19) + "╝", s.c_cyan);
  screen.put(21, 0, "Please wait...", s.c_cyan);
  screen.put(22, 0, "Cursor up/down, CR to select, ESC to exit", s.c_cyan);
  const int shown = std::min(static_cast<int>(names.size()) - first, 14);
  for (int k = 0; k < shown; ++k) {
    const int entry = first + k;
    // Padding to 19 makes the bar fill the whole inner width of the frame, not just the name.
    screen.put(6 + k, 31, padded(" " + names[entry], 19), entry == bar ? s.r_cyan : s.c_cyan);
  }
  screen.set_cursor(6 + bar - first, 50);
  return screen;
}

ExpectedScreen picker_message_screen(const Scheme& s, const std::string& message) {
  ExpectedScreen screen = picker_screen(s, {}, 0, 0);
  // The row is blanked first so that a message shorter than "Please wait..." leaves none of it
  // behind.
  screen.put(21, 0, std::string(kScreenCols, ' '), s.c_cyan);
  screen.put(21, 0, message, s.c_cyan);
  // The size is in bytes, so the cursor is right only for an ASCII message.
  screen.set_cursor(21, static_cast<int>(message.size()));
  return screen;
}

int pages_of(int fields) {
  if (fields <= 54 || fields > 162) return 1;
  // Rounds up: 55 fields give 108 / 54 = 2 pages and 162 give 3. Above 162 there is a single page,
  // matching the bare heading drawn by three_columns().
  return (fields + 53) / 54;
}

ExpectedScreen structure_screen(const Scheme& s, const ShownTable& t, int page, char reply) {
  ExpectedScreen screen(s.c_yellow);  // cleared while "Please STAND BY..." was current
  const int n = static_cast<int>(t.fields.size());
  if (n < 19) {
    one_column(screen, s, t);
  } else if (n < 37) {
    two_columns(screen, s, t);
  } else {
    three_columns(screen, s, t, page);
  }
  // Only the last page carries the summary and the reply prompt; earlier ones end with the key
  // prompt, whose 27 characters from column 50 leave the cursor at 77.
  if (page < pages_of(n)) {
    screen.put(24, 50, "Press any key to continue..", s.c_yellow);
    screen.set_cursor(24, 77);
    return screen;
  }
  summary_line(screen, s, t);
  screen.put(24, 58, "VIEW Another (Y/N)?", s.c_yellow);
  screen.put(24, 78, std::string(1, reply), s.c_cyan_enhanced);
  screen.set_cursor(24, 78);
  return screen;
}

}  // namespace tabscope::e2e
