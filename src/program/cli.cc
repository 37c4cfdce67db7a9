#include "program/cli.h"

#include <cerrno>
#include <cstring>

#include "version.h"

namespace tabscope {

namespace {

constexpr std::string_view kHelp =
    R"(Usage: tabscope [--help | --version]

Shows the structure of the dBASE III tables (.dbf) in the current directory on
a full-screen 80x25 text display. Pick a table from the Database Directory
list; tabscope then shows one coloured line per field (number, name, type,
length, decimals) in one to three columns over up to three pages, and a summary
line with the bytes used per record, the memo bytes and the number of records.

Keys:
  Database Directory   Up, Down   move the bar (also Ctrl-E, Ctrl-X)
                       Enter      show the structure of the table under the bar
                       Escape     quit
  Press any key...     any key    next page of fields (more than 54 fields)
  VIEW Another (Y/N)?  Y          choose another table
                       N          quit
                       Escape     choose another table, as Y
  QUIT? (Q/A/I)        Q          quit
                       A          abort at once, exit status 1
                       I          ignore the error and go on

To read the fields, tabscope writes a scratch table TEMP.DBF (TEMP1.DBF,
TEMP2.DBF ... when that name is taken) in the current directory and erases it
again. It never opens an existing file for writing, and it erases only the file
it made.

Options:
  -h, --help      show this help and exit
  -V, --version   show the version and exit

Environment:
  TERM            the terminal type; the terminal needs at least 80x25 cells
  NO_COLOR        when set and not empty, show the monochrome scheme
  LC_ALL, LC_CTYPE, LANG
                  in a UTF-8 locale the PC glyphs are shown as they are;
                  otherwise frames use line drawing and other glyphs '?'

Exit status:
  0       quit from the list, with N, or with Q after an error
  1       A after an error, or standard input or output is not a terminal
  2       wrong arguments
  128+n   ended by signal n (130 after Ctrl-C)

See tabscope(1) for more.
)";

bool is_help(std::string_view arg) {
  return arg == "--help" || arg == "-h";
}
bool is_version(std::string_view arg) {
  return arg == "--version" || arg == "-V";
}

// The argument as it may be echoed to a terminal: control bytes become '?'.
std::string printable(std::string_view arg) {
  std::string shown(arg);
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return shown;
}

std::string usage_error(std::string_view arg) {
  return "tabscope: unrecognized argument '" + printable(arg) +
         "'\n"
         "Usage: tabscope [--help | --version]\n"
         "Try 'tabscope --help' for more information.\n";
}

// Writes all of `text` and flushes; false when the stream refused it.
bool write_all(std::FILE* stream, const std::string& text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

}  // namespace

std::string help_text() {
  return std::string(kHelp);
}

std::string version_text() {
  return std::string("tabscope ") + kVersion + "\n";
}

CliRequest parse_cli(int argc, const char* const* argv) {
  bool help = false;
  bool version = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (is_help(arg)) {
      help = true;
    } else if (is_version(arg)) {
      version = true;
    } else {
      return {CliAction::kUsageError, usage_error(arg), 2};
    }
  }
  if (help) return {CliAction::kHelp, help_text(), 0};
  if (version) return {CliAction::kVersion, version_text(), 0};
  return {};
}

std::optional<int> answer_cli(const CliRequest& request, std::FILE* out, std::FILE* err) {
  if (request.action == CliAction::kRun) return std::nullopt;
  std::FILE* stream = request.action == CliAction::kUsageError ? err : out;
  errno = 0;
  if (write_all(stream, request.message)) return request.exit_code;
  const int error = errno;
  if (stream != err) {
    const std::string why = error != 0 ? std::strerror(error) : "output error";
    write_all(err, "tabscope: cannot write: " + why + "\n");
  }
  return request.exit_code == 0 ? 1 : request.exit_code;
}

}  // namespace tabscope
