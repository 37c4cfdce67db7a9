/*
 * Turns the command line into one CliRequest and carries out the requests that need no screens.
 * parse_cli collects options and paths into an Asked, and request_for then judges them together,
 * so --deep may come before or after --list. Help, version and usage errors travel as finished
 * text with an exit status, which answer_cli writes; listing and record requests go on to
 * run_listing and run_records. A request for the screens gets no exit status, which leaves it to
 * the caller. answer_cli relies on the checks made while parsing, so it should be given only
 * requests that parse_cli returned.
 */
#include "program/cli.h"

#include <langinfo.h>

#include <cerrno>
#include <clocale>

#include "base/printable.h"
#include "base/stream_text.h"
#include "base/text.h"
#include "dbf/code_page.h"
#include "listing/listing.h"
#include "program/records_command.h"
#include "version.h"

namespace tabscope {

namespace {

// The synopsis that opens both the help and the usage error.
constexpr std::string_view kSynopsis =
    "Usage: tabscope [FOLDER | TABLE]\n"
    "       tabscope --list [--deep] [FOLDER | TABLE]...\n"
    "       tabscope --json [--deep] [FOLDER | TABLE]...\n"
    "       tabscope --check [--deep] [FOLDER | TABLE]...\n"
    "       tabscope --csv | --records [--deleted] TABLE\n"
    "       tabscope --help | --version\n";

// The help after the synopsis.
constexpr std::string_view kHelp = R"(
Shows the structure of the dBASE III tables (.dbf) in the current directory on
a full-screen 80x25 text display (a terminal of 24 rows shows the rows in use).
Pick a table from the Database Directory list; tabscope then shows one coloured
line per field (number, name, type, length, decimals) in one to three columns
over up to three pages, and a summary line with the bytes used per record, the
memo bytes and the number of records.

With a FOLDER, tabscope works there as if started there. With a TABLE, it works
in the table's folder and shows that table at once; Y at "VIEW Another" then
goes on to the folder's list. A TABLE without an extension gets .DBF, and its
name is found in any case.
  tabscope ~/data
  tabscope ~/data/orders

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
TEMP2.DBF ... when that name is taken) in the folder it works in and erases it
again. It never opens an existing file for writing, and it erases only the file
it made.

For scripts, --list prints the same structure as text and --json as one JSON
document, without a terminal: of the folders and tables named, in that order
(a folder for its tables, sorted by name; each table once), or else of every
table of the current directory; tables are found as above. They read every
dialect (FoxBASE, dBASE III, IV and 7, FoxPro, Visual FoxPro), decode field
names from the table's code page (a .cpg file beside it, else its language
driver byte, else code page 437) and name what is wrong with a table
("problem: ..."). --check prints only those problems, one "FILE: problem" line
each, and exits 1 when there is any. They read only the headers and write no
file, so they work in read-only folders too. A table or folder that cannot be
read at all is reported with the screens' words ("Database error no dbf", "DOS
error 2, ROADS.DBF") and why; in the text form on standard error as "FILE:
words".
  tabscope --list ROADS.DBF
  tabscope --json ~/data ~/more/orders.dbf
  tabscope --check || echo damaged
  tabscope --json | jq -r '.tables[] | select(.viewable | not) | .file'

With --deep they also read every record, in one pass, and its memo blocks where
a pointer leads, and name what is wrong inside them, one line per problem and
field with the count and the first three records: a deletion flag that is
neither blank nor '*', a number, date, logical or date and time that is none, a
memo pointer or block that leads nowhere, null flags outside their field, a
column whose bytes do not hold its type, UTF-8 text under the default code
page. --check --deep ends each table with problems with "FILE: N records read,
N deleted, N problems", and exits 1 when any table has a problem.
  tabscope --check --deep ~/data
  tabscope --json --deep | jq '.tables[] | {file, record_problems}'

--csv writes every live record of one TABLE as CSV (a header row of the field
names, RFC 4180 quoting, UTF-8), --records as JSON Lines (one object a record,
{"_record": N, "NAME": value, ...}, N counting each record of the file from 1).
Every type of every dialect is decoded, memo text from the memo file, binary
memos as base64; null is an empty field or null. With --deleted the deleted
records come too, with "_deleted" first. A value that does not decode is
written as stored, and a line "TABLE: record N, FIELD: why" goes to standard
error. --encoding NAME (any name iconv knows: cp1252, utf-8, iso-8859-15)
reads the names and the text in that code page, whatever the table says.
  tabscope --csv ROADS.DBF > roads.csv
  tabscope --records --encoding utf-8 parcels | jq -c 'select(.AREA > 100)'

Options:
  -h, --help      show this help and exit
  -V, --version   show the version and exit
      --list      print the structure of the tables as text and exit
      --json      print the structure of the tables as JSON and exit
      --check     print the problems of the tables and exit
      --deep      with --list, --json or --check: read every record too
      --csv       print the records of one table as CSV and exit
      --records   print the records of one table as JSON Lines and exit
      --deleted   with --csv or --records: the deleted records too
      --encoding NAME
                  read names and text in the code page NAME
Environment:
  TERM            the terminal type; the terminal needs at least 80x24 cells
  NO_COLOR        when set and not empty, show the monochrome scheme
  LC_ALL, LC_CTYPE, LANG
                  in a UTF-8 locale the PC glyphs are shown as they are;
                  otherwise frames use line drawing and other glyphs '?'

Exit status:
  0       quit from the list, with N, or with Q after an error
  1       A after an error, standard input or output is not a terminal, the
          terminal type is unknown, or the FOLDER or TABLE is not there;
          with --list or --json, a table or the directory could not be read;
          with --check, also a table has a problem (with --deep, in its records
          too); with --csv or --records, the table could not be read or a value
          or record has a problem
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

constexpr std::string_view kTryHelp = "Try 'tabscope --help' for more information.\n";

// The reason can quote an argument as the user typed it, so it goes through printable before it
// joins the message. The result carries exit status 2, and its action makes answer_cli write it to
// the error stream.
CliRequest usage_error(const std::string& why) {
  return {CliAction::kUsageError,
          "tabscope: " + printable(why) + "\n" + std::string(kSynopsis) + std::string(kTryHelp), 2};
}

// The listing options, and whatever else begins with '-' but "-" itself.
bool is_option(std::string_view arg) {
  return arg.size() > 1 && arg[0] == '-';
}

// Nothing for any other argument, which lets parse_cli go on to test it against the remaining
// options.
std::optional<CliAction> listing_action(std::string_view arg) {
  if (arg == "--list") return CliAction::kList;
  if (arg == "--json") return CliAction::kJson;
  if (arg == "--check") return CliAction::kCheck;
  if (arg == "--csv") return CliAction::kCsv;
  if (arg == "--records") return CliAction::kRecords;
  return std::nullopt;
}

// Divides the actions that take exactly one table and allow --deleted from those that take any
// number of paths and allow --deep.
bool reads_records(CliAction action) {
  return action == CliAction::kCsv || action == CliAction::kRecords;
}

// What the options besides help and version asked for, once all are read.
struct Asked {
  // None means that no listing option was given, which request_for turns into a request for the
  // screens.
  std::optional<CliAction> action;
  bool deep = false;
  bool deleted = false;
  // In lower case, as parse_cli stores it; when the option is repeated, the last name stands.
  std::optional<std::string> encoding;
  std::vector<std::string> paths;
};

// The request `asked` makes, or the usage error it is.
CliRequest request_for(Asked asked) {
  // True for --list, --json and --check alone; with no action at all it is false, so a bare --deep
  // is refused too.
  const bool listing = asked.action && !reads_records(*asked.action);
  if (asked.deep && !listing) return usage_error("--deep goes with --check, --json or --list");
  if (asked.deleted && !(asked.action && reads_records(*asked.action))) {
    return usage_error("--deleted goes with --csv or --records");
  }
  if (asked.encoding && !asked.action) {
    return usage_error("--encoding goes with --list, --json, --check, --csv or --records");
  }
  // Checked here, before a table is opened, so an unknown name ends as a usage error with status 2
  // and not as a failure of each table.
  if (asked.encoding && !iconv_knows(*asked.encoding)) {
    return usage_error("unknown encoding '" + *asked.encoding + "' (iconv --list names them)");
  }
  // No path is refused as well as two or more: answer_cli takes paths.front() for these actions
  // without looking whether there is one.
  if (asked.action && reads_records(*asked.action) && asked.paths.size() != 1) {
    return usage_error("--csv and --records take one TABLE");
  }
  // The empty message and the 0 are placeholders here, since run_listing or run_records supplies
  // the exit status of these actions.
  if (asked.action) {
    return {*asked.action,
            "",
            0,
            std::move(asked.paths),
            asked.deep,
            asked.deleted,
            std::move(asked.encoding)};
  }
  // Without an action, the checks above have already refused --deep, --deleted and --encoding, so
  // only the paths are left to judge and to pass on.
  if (asked.paths.size() > 1) {
    return usage_error("one FOLDER or TABLE at most for the screens ('" + asked.paths[1] +
                       "' is a second); --list, --json and --check take any number");
  }
  return {CliAction::kRun, "", 0, std::move(asked.paths)};
}

// The character set of the user's locale, for the text the listing writes.
std::string locale_charset() {
  // A program starts in the "C" locale, so without this call nl_langinfo would name that locale's
  // charset whatever the environment says. Only LC_CTYPE is set, which leaves number formats and
  // the other categories as they were. The name is copied into a string because later locale calls
  // may overwrite the buffer it is returned in.
  std::setlocale(LC_CTYPE, "");
  return nl_langinfo(CODESET);
}

}  // namespace

// kHelp begins with a newline, right after the opening of its raw string, and that makes the blank
// line below the synopsis.
std::string help_text() {
  return std::string(kSynopsis) + std::string(kHelp);
}

std::string version_text() {
  return std::string("tabscope ") + kVersion + "\n";
}

// Errors found in the loop return at once and so win over help: "--help --bogus" is a usage error.
// Conflicts that only request_for sees do not, so "--help --deep" still shows the help.
CliRequest parse_cli(int argc, const char* const* argv) {
  bool help = false;
  bool version = false;
  Asked asked;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // After "--" every argument is a path, even one that looks like an option: "--list -- --json"
    // lists a table or folder named "--json". A second "--" is then a path too.
    if (options_ended || !is_option(arg)) {
      asked.paths.emplace_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (is_help(arg)) {
      help = true;
    } else if (is_version(arg)) {
      version = true;
    } else if (arg == "--deep") {
      asked.deep = true;
    } else if (const auto action = listing_action(arg)) {
      // Repeating the same option is accepted; only two different actions conflict.
      if (asked.action && *asked.action != *action)
        return usage_error("--list, --json, --check, --csv and --records exclude each other");
      asked.action = action;
    } else if (arg == "--deleted") {
      asked.deleted = true;
    } else if (arg == "--encoding" || arg.starts_with("--encoding=")) {
      // Must come before the next line, which steps to the following argument without a test of
      // its own.
      if (arg == "--encoding" && i + 1 == argc) return usage_error("--encoding needs a NAME");
      // The separate form takes the next argument whatever it looks like, so in "--encoding
      // --list" the name is "--list" and no listing is asked for. The joined form drops the 11
      // characters of "--encoding=", so "--encoding=CP1252" gives "cp1252".
      asked.encoding = ascii_lower(arg == "--encoding" ? argv[++i] : arg.substr(11));
    } else {
      return usage_error("unrecognized argument '" + std::string(arg) + "'");
    }
  }
  // Help wins over version in whichever order they were given, and both win over an action, whose
  // request is then never checked.
  if (help) return {CliAction::kHelp, help_text(), 0};
  if (version) return {CliAction::kVersion, version_text(), 0};
  return request_for(std::move(asked));
}

// The value is the exit status for the program; nothing means that the screens are to run.
std::optional<int> answer_cli(const CliRequest& request, std::FILE* out, std::FILE* err) {
  switch (request.action) {
    case CliAction::kRun:
      return std::nullopt;
    case CliAction::kList:
      return run_listing({ListingFormat::kText, request.deep, request.encoding}, request.paths, out,
                         err, locale_charset());
    // No charset is passed here, unlike for the two text forms, because JSON stays UTF-8 in every
    // locale.
    case CliAction::kJson:
      return run_listing({ListingFormat::kJson, request.deep, request.encoding}, request.paths, out,
                         err);
    case CliAction::kCheck:
      return run_listing({ListingFormat::kCheck, request.deep, request.encoding}, request.paths,
                         out, err, locale_charset());
    case CliAction::kCsv:
    case CliAction::kRecords:
      return run_records(
          request.action == CliAction::kCsv ? RecordForm::kCsv : RecordForm::kJsonLines,
          request.paths.front(), request.deleted, request.encoding, out, err);
    // What remains is the actions that carry their whole answer in the message, written below.
    default:
      break;
  }
  std::FILE* stream = request.action == CliAction::kUsageError ? err : out;
  // Cleared so that a failed write which sets no errno is not reported with the number of some
  // earlier error.
  errno = 0;
  if (write_stream_text(stream, request.message)) return request.exit_code;
  // When the error stream itself failed, there is nowhere left to report it, and only the exit
  // status tells.
  if (stream != err) report_write_failure(err, errno);
  // A failed write must not look like success: help or version that could not be written ends with
  // 1 in place of 0, while a usage error keeps its 2.
  return request.exit_code == 0 ? 1 : request.exit_code;
}

}  // namespace tabscope
