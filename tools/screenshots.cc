// Draws pictures of the real screens for the README. Each scene runs the program's own
// procedures on the headless screen model, with scripted keys and tables written by the
// project's own writer in a scratch folder, and the screen shown at the chosen moment
// is written as an SVG of 80 x 25 cells: code page 437 glyphs as Unicode, the sixteen PC
// colours, a monospace font and the cursor.
//
// Usage: screenshots OUTDIR    (writes OUTDIR/<scene>.svg; `make screenshots`)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "base/dir_search.h"
#include "base/utf8.h"
#include "program/tabscope.h"
#include "runtime/keys.h"
#include "runtime/program_exit.h"
#include "screen/screen.h"
#include "support/dbf_fixture.h"
#include "support/scripted_console.h"

namespace {

using tabscope::Cell;
using tabscope::kCols;
using tabscope::kRows;
using Picture = tabscope::Screen::Saved;

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 18;
constexpr int kFontSize = 15;  // a monospace glyph is 0.6 em wide: 9 pixels
constexpr int kBaseline = 14;  // from the top of a cell
constexpr int kCursorHeight = 2;

// The PC text colours 0-15.
constexpr std::array<const char*, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

int foreground(uint8_t attr) {
  return attr & 0x0F;
}
// Bit 7 gives a bright background, as on a terminal with 16 colours (no blinking).
int background(uint8_t attr) {
  return ((attr >> 4) & 7) | ((attr & 0x80) ? 8 : 0);
}

bool is_blank(uint8_t ch) {
  const char32_t glyph = tabscope::cp437_to_unicode(ch);
  return glyph == U' ' || glyph == 0xA0;
}

std::string xml_text(char32_t glyph) {
  switch (glyph) {
    case U'&':
      return "&amp;";
    case U'<':
      return "&lt;";
    case U'>':
      return "&gt;";
    default:
      return tabscope::utf8_encode(glyph);
  }
}

std::string xml_attr(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '"') {
      out += "&quot;";
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else {
      out += c;
    }
  }
  return out;
}

const Cell& cell_at(const Picture& picture, int row, int col) {
  return picture.cells[row * kCols + col];
}

// The backgrounds of one row that are not black, one rectangle per run of a colour.
void write_backgrounds(std::ostream& svg, const Picture& picture, int row) {
  for (int col = 0; col < kCols;) {
    const int colour = background(cell_at(picture, row, col).attr);
    int end = col + 1;
    while (end < kCols && background(cell_at(picture, row, end).attr) == colour) ++end;
    if (colour != 0) {
      svg << "<rect x=\"" << col * kCellWidth << "\" y=\"" << row * kCellHeight << "\" width=\""
          << (end - col) * kCellWidth << "\" height=\"" << kCellHeight << "\" fill=\""
          << kPalette[colour] << "\"/>\n";
    }
    col = end;
  }
}

// The glyphs of one row: one <tspan> per run of non-blank cells of one colour, every
// glyph placed on its own cell so that no font can shift the columns.
void write_glyphs(std::ostream& svg, const Picture& picture, int row) {
  std::ostringstream spans;
  for (int col = 0; col < kCols;) {
    const Cell& first = cell_at(picture, row, col);
    if (is_blank(first.ch)) {
      ++col;
      continue;
    }
    std::string xs;
    std::string text;
    int end = col;
    for (; end < kCols; ++end) {
      const Cell& c = cell_at(picture, row, end);
      if (is_blank(c.ch) || foreground(c.attr) != foreground(first.attr)) break;
      if (!xs.empty()) xs += ' ';
      xs += std::to_string(end * kCellWidth);
      text += xml_text(tabscope::cp437_to_unicode(c.ch));
    }
    spans << "<tspan x=\"" << xs << "\" fill=\"" << kPalette[foreground(first.attr)] << "\">"
          << text << "</tspan>";
    col = end;
  }
  if (spans.str().empty()) return;
  svg << "<text y=\"" << row * kCellHeight + kBaseline << "\">" << spans.str() << "</text>\n";
}

// The text cursor as the PC shows it: a bar at the foot of its cell, in the cell's colour.
void write_cursor(std::ostream& svg, const Picture& picture) {
  const auto [row, col] = picture.cursor;
  svg << "<rect x=\"" << col * kCellWidth << "\" y=\"" << (row + 1) * kCellHeight - kCursorHeight
      << "\" width=\"" << kCellWidth << "\" height=\"" << kCursorHeight << "\" fill=\""
      << kPalette[foreground(cell_at(picture, row, col).attr)] << "\"/>\n";
}

std::string svg_of(const Picture& picture, std::string_view title) {
  const int width = kCols * kCellWidth;
  const int height = kRows * kCellHeight;
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << ' ' << height << "\" role=\"img\">\n"
      << "<title>" << xml_attr(title) << "</title>\n"
      << "<rect width=\"" << width << "\" height=\"" << height << "\" fill=\"" << kPalette[0]
      << "\"/>\n";
  for (int row = 0; row < kRows; ++row) write_backgrounds(svg, picture, row);
  svg << "<g font-family=\"'DejaVu Sans Mono', 'Liberation Mono', Menlo, Consolas, "
         "monospace\" font-size=\""
      << kFontSize << "\">\n";
  for (int row = 0; row < kRows; ++row) write_glyphs(svg, picture, row);
  svg << "</g>\n";
  write_cursor(svg, picture);
  svg << "</svg>\n";
  return svg.str();
}

}  // namespace

namespace {

using tabscope::test::ScriptedConsole;

// Which of the screens the program showed (one before every key it read) a scene keeps.
using Pick = std::function<bool(const Picture&)>;

std::string row_of(const Picture& picture, int row) {
  return tabscope::test::row_text(picture, row);
}

// One picture: its file name, its title, and how it is drawn in the folder of samples.
struct Scene {
  const char* file;
  const char* title;
  std::function<Picture()> draw;
};

// Runs the whole program on a colour display with `keys`, which must end it, and keeps
// the last screen shown that `pick` accepts.
Picture run_program(const std::vector<int>& keys, const Pick& pick) {
  tabscope::Screen screen(true);
  ScriptedConsole console;
  for (int key : keys) console.type({key});
  try {
    tabscope::tabscope(screen, console);
  } catch (const tabscope::ProgramExit&) {
    // the script's last key ended the program, as it should
  }
  const auto& shown = console.shown();
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if (pick(*it)) return *it;
  }
  throw std::runtime_error("the program never showed the screen the scene wants");
}

Picture last_screen(const std::vector<int>& keys) {
  return run_program(keys, [](const Picture&) { return true; });
}

// The Down keys that bring the picker's bar onto `table`, which must be listed; the
// program reads the folder in the same order.
std::vector<int> keys_to(const std::string& table) {
  tabscope::DirSearch search;
  std::vector<int> keys;
  for (std::string name = search.getfirst("*.dbf"); !name.empty(); name = search.getnext()) {
    if (name == table) return keys;
    keys.push_back(tabscope::kKeyDown);
  }
  throw std::runtime_error(table + " is not among the samples");
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The list with the bar on its third name, as the user moves it.
Picture picker_scene() {
  return last_screen({tabscope::kKeyDown, tabscope::kKeyDown, tabscope::kKeyEscape});
}

// A table of seven fields of every type, with the summary and the reply prompt.
Picture one_column_scene() {
  return last_screen(keys_to("CONTACTS.DBF") + std::vector<int>{tabscope::kKeyEnter, 'n'});
}

// The first of the three pages of a table of 120 fields, waiting for a key.
Picture three_columns_scene() {
  return run_program(keys_to("PARCELS.DBF") + std::vector<int>{tabscope::kKeyEnter, ' ', ' ', 'n'},
                     [](const Picture& p) {
                       return row_of(p, 24).find("Press any key") != std::string::npos &&
                              row_of(p, 4).find("  1 PARCEL_ID") != std::string::npos;
                     });
}

// A table whose memo file is missing: the error report over the "Please STAND BY" line.
Picture error_report_scene() {
  if (!std::filesystem::remove("ORDERS.DBT")) throw std::runtime_error("no ORDERS.DBT to remove");
  return last_screen(keys_to("ORDERS.DBF") + std::vector<int>{tabscope::kKeyEnter, 'q'});
}

std::vector<Scene> scenes() {
  return {
      {"picker.svg", "tabscope: the Database Directory list", picker_scene},
      {"one-column.svg", "tabscope: the structure of a table of seven fields", one_column_scene},
      {"three-columns.svg", "tabscope: page 1 of 3 of a table of 120 fields", three_columns_scene},
      {"error-report.svg", "tabscope: the error report for a missing memo file",
       error_report_scene},
  };
}

// Writes `text` to `path`; false (with the reason on stderr) when that fails.
bool write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "screenshots: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Makes the demo's sample tables in `dir` with mksamples, which is built beside this tool.
void make_samples(const std::filesystem::path& dir) {
  const std::filesystem::path tool =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "mksamples";
  const std::string tool_arg = tool.string();
  const std::string dir_arg = dir.string();
  char* const args[] = {const_cast<char*>(tool_arg.c_str()), const_cast<char*>(dir_arg.c_str()),
                        nullptr};
  pid_t pid = 0;
  if (const int err = ::posix_spawn(&pid, tool_arg.c_str(), nullptr, nullptr, args, environ);
      err != 0) {
    throw std::runtime_error("cannot run " + tool_arg + ": " + std::strerror(err));
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(tool_arg + " failed");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screenshots OUTDIR\n");
    return 2;
  }
  try {
    const std::filesystem::path out = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(out);
    bool ok = true;
    for (const Scene& scene : scenes()) {
      const tabscope::test::TempDir folder;
      make_samples(folder.path());
      const tabscope::test::ScopedChdir in_folder(folder.path());
      ok = write_file(out / scene.file, svg_of(scene.draw(), scene.title)) && ok;
    }
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "screenshots: %s\n", e.what());
    return 1;
  }
}
