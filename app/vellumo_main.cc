// vellumo, the front end for the databases of the current directory: it makes a database from
// CSV, sorts it (handing it to the sort module's dialogue, or without a terminal in its own
// process), checks, lists and exports it, and shows it in the browser, which the module passes
// control back to. The commands that draw (the browser, the list of databases, the start of
// the dialogue) are vellumo-browser's, which this program starts in its place
// (app/vellumo_browser.cc), so that the others load no terminal library. The work is done in
// src/frontend and src/browser; this file reads the command line and the standard streams.
// `vellumo --help` gives the commands and exit statuses.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/front_end_main.h"
#include "base/file_layout.h"
#include "browser/database_list.h"
#include "frontend/counted.h"
#include "frontend/csv.h"
#include "frontend/database.h"
#include "frontend/front_end_error.h"
#include "frontend/import.h"
#include "frontend/listing.h"
#include "frontend/nearest_word.h"
#include "frontend/sort_command.h"
#include "platform/posix_disk.h"
#include "platform/posix_exec.h"

namespace {

using namespace vellumo;
using app::badArguments;
using app::catchStopSignals;
using app::finishOutput;
using app::isOption;
using app::isOptionForName;
using app::say;
using app::writeOut;
using frontend::FrontEndError;

constexpr const char* BROWSER_PROGRAM = "vellumo-browser";

constexpr const char* HELP =
    "vellumo: the databases of the current directory, and the front end of the sort module\n"
    "vellumo-sort. A database NAME is NAME.HDR (fields), NAME.DTA (records) and NAME.INX (the\n"
    "index); see vellumo-files(5).\n"
    "\n"
    "  vellumo import NAME [FIELD:LENGTH[.DECIMALS][=COLUMN]...] [--header] [--replace]\n"
    "                [--delimiter D] [--encoding E] [--translit] [--fill] [--comment C]\n"
    "                < rows.csv\n"
    "      makes NAME from CSV (RFC 4180; --header: the first row names the columns). With\n"
    "      no FIELD, names and lengths come from the data; before writing, import prints the\n"
    "      fields as the arguments that make them, the encoding and delimiter, and the key\n"
    "      characters that fit; =COLUMN takes a column by number or header name, and a row\n"
    "      then needs only the columns taken; --fill takes a row of fewer values, the missing\n"
    "      ones empty (with no FIELD: a field for each value of the longest row); --comment\n"
    "      # skips the lines that begin with #, still counting them. --delimiter\n"
    "      comma, semicolon, tab or bar (found from the first row when not given);\n"
    "      --encoding utf-8 (default), latin1, cp1252 or cp437. Characters are stored in\n"
    "      code page 437; --translit stores the near form of one it lacks. A field whose\n"
    "      name ends in # holds its value right-justified: whole numbers of 0 or more sort\n"
    "      by size, and with NAME#:LENGTH.DECIMALS numbers of 0 or more with decimals. Up to\n"
    "      42 fields; only the first 2000 records are indexed. An existing database is\n"
    "      refused unless --replace. Every fault is listed; nothing is written while any\n"
    "      stands.\n"
    "  vellumo NAME | browse NAME\n"
    "      the browser: NAME's records in index order in this terminal (80 by 24 or more);\n"
    "      browse opens a database named like a command too (vellumo browse list).\n"
    "      Up, Down, PgUp, PgDn, Home, End move; Left, Right scroll; g goes to a record;\n"
    "      Enter edits the record in a form, a adds one, d deletes one; / finds a text and\n"
    "      n the next record holding it; s sorts with the module's dialogue and comes back;\n"
    "      ? shows the keys; q or Ctrl-C leaves. A change rewrites NAME.DTA and rebuilds\n"
    "      the index in the order it was sorted in, recorded in NAME.ORD; after the\n"
    "      module's dialogue, which passes back no answer, the first change asks for it.\n"
    "  vellumo sort NAME [--width 40|80]\n"
    "      the sort with the module's dialogue, in this terminal (80 or 40 columns). When\n"
    "      the module is done it passes control back to `vellumo`, which opens the browser.\n"
    "  vellumo sort NAME FIELD:KEYLENGTH... A|D\n"
    "      the same sort without a terminal: 1 to 10 sort fields, then A (ascending) or D\n"
    "      (descending); records the order in NAME.ORD; prints one summary line.\n"
    "  vellumo check NAME    checks NAME.INX against NAME.DTA; prints one line (an index\n"
    "                        with no entries yet, as import leaves it, checks)\n"
    "  vellumo list NAME     the records in index order as a table under the field names\n"
    "  vellumo export NAME   the records in index order as CSV on standard output\n"
    "  vellumo               the databases here to choose from (the one CHAIN.EZ names\n"
    "                        first); when the module passes control back from vellumo\n"
    "                        sort NAME, the browser on NAME\n"
    "  vellumo --help | --version\n"
    "\n"
    "list and export show a database that is not sorted yet in record order; records past\n"
    "the 2000th follow the indexed ones in record order (a note on standard error says so).\n"
    "\n"
    "Exit status:\n"
    "  0  done; for check: the index checks\n"
    "  1  not done: a file is missing or cannot be read or written, import found faults\n"
    "     (\"line 3, field CITY: ...\", a line for each kind, then their count), the terminal\n"
    "     cannot show the dialogue or the browser, or the sort stopped (its line, such as\n"
    "     \"Disk full at address 0007:0005\"): one line on standard error says which; or the\n"
    "     index does not check (\"index record 4 does not match data record 4\", on check's\n"
    "     line on standard output)\n"
    "  2  a command line the command does not take, sort answers that the dialogue would\n"
    "     not take, or sort keys too long for the sort's text store (\"the key lengths add\n"
    "     up to 19; for 2000 records at most 18 fit in the sort's text store\"); nothing is\n"
    "     changed\n"
    "  128+N  import or sort ended by signal N (SIGTERM, SIGHUP, SIGINT or SIGQUIT): each\n"
    "     file it writes is the old one or the complete new one, and none is left aside\n";

// The commands that draw: vellumo-browser, from beside this program, in this process's place
// with this command line. The process stays the same, and with it the directory's hold that
// the module passes on with control and the marker of the sort run it comes back from.
[[noreturn]] void drawInBrowser(const std::vector<std::string>& arguments) {
  std::vector<char*> line = {const_cast<char*>("vellumo")};
  for (const std::string& argument : arguments) line.push_back(const_cast<char*>(argument.c_str()));
  line.push_back(nullptr);
  platform::PosixExec exec(line.data());
  const std::string program = app::programBeside(exec, BROWSER_PROGRAM);
  exec.replaceWith(program);
  // Only a failed exec comes back, with errno saying why.
  const int error = errno;
  throw FrontEndError{program + " cannot be started: " + std::strerror(error)};
}

void warn(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) say(stderr, "vellumo: " + line);
}

// Standard input read in blocks as they come. A read error is no end of the input: it ends
// the import with its cause, as a closed or unreadable input must not make an empty database.
class StandardInput : public frontend::InputBlocks {
 public:
  std::string_view next() override {
    for (;;) {
      const ssize_t got = read(STDIN_FILENO, buffer_, sizeof buffer_);
      if (got >= 0) return std::string_view(buffer_, static_cast<size_t>(got));
      if (errno == EINTR) continue;
      throw FrontEndError{std::string("standard input cannot be read (") + std::strerror(errno) +
                          "): nothing written; import reads the CSV rows from standard input"};
    }
  }

 private:
  char buffer_[64 * 1024];
};

int importCommand(const std::vector<std::string>& arguments) {
  if (arguments.empty() || isOptionForName(arguments[0])) badArguments();
  frontend::ImportOptions options;
  std::vector<std::string> fields;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool valued =
        argument == "--delimiter" || argument == "--encoding" || argument == "--comment";
    if (valued && i + 1 == arguments.size()) badArguments(argument + " takes a value");
    if (argument == "--header") {
      options.headerRow = true;
    } else if (argument == "--replace") {
      options.replace = true;
    } else if (argument == "--translit") {
      options.transliterate = true;
    } else if (argument == "--fill") {
      options.fill = true;
    } else if (argument == "--comment") {
      const std::string& comment = arguments[++i];
      if (comment.size() != 1 || comment[0] <= ' ' || comment[0] > '~' || comment[0] == '"')
        badArguments("--comment takes one character that begins the lines to skip, such as #");
      options.comment = comment[0];
    } else if (argument == "--delimiter") {
      options.delimiter = frontend::delimiterNamed(arguments[++i]);
      if (options.delimiter == '\0')
        badArguments("--delimiter takes comma, semicolon, tab or bar (or the character itself)");
    } else if (argument == "--encoding") {
      const auto encoding = frontend::encodingNamed(arguments[++i]);
      if (!encoding) badArguments("--encoding takes utf-8, latin1, cp1252 or cp437");
      options.encoding = *encoding;
    } else if (isOption(argument)) {
      badArguments("import does not take " + argument);
    } else {
      fields.push_back(argument);
    }
  }
  if (options.comment != '\0' && options.comment == options.delimiter)
    badArguments("--comment and --delimiter take different characters");
  frontend::checkImportName(arguments[0]);
  const std::vector<frontend::FieldChoice> choices = frontend::parseFieldArguments(fields);
  // Before any file is opened, which would take the place of a closed standard input.
  if (fcntl(STDIN_FILENO, F_GETFD) == -1)
    throw FrontEndError{"standard input is closed: import reads the CSV rows from standard "
                        "input (vellumo import NAME ... < rows.csv); nothing written"};
  if (isatty(STDIN_FILENO))
    badArguments("import reads the CSV rows from standard input, not from a terminal");
  catchStopSignals();
  platform::PosixDisk disk;
  StandardInput input;
  const frontend::ImportPlan plan =
      frontend::planImport(disk, arguments[0], choices, input, options);
  // Printed before anything is written, so that a user sees the fields chosen even when a
  // fault stands.
  for (const std::string& line : plan.summary) say(stdout, line);
  finishOutput();
  if (!plan.faults.empty()) {
    warn(plan.faults);
    return EXIT_FAILED;
  }
  frontend::writeImport(disk, arguments[0], plan.files, options.replace);
  warn(plan.warnings);
  say(stdout, arguments[0] + ": " + frontend::counted(plan.files.rows, "record", "records") +
                  " imported");
  return 0;
}

int sortCommand(const std::vector<std::string>& arguments) {
  if (arguments.empty() || isOptionForName(arguments[0])) badArguments();
  const std::string& name = arguments[0];
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  // With the dialogue: a terminal's.
  if (rest.empty() || isOption(rest[0])) {
    std::vector<std::string> line = {"sort"};
    line.insert(line.end(), arguments.begin(), arguments.end());
    drawInBrowser(line);
  }
  catchStopSignals();
  platform::PosixDisk disk;
  std::vector<std::string> warnings;
  const std::string summary = frontend::sortInBatch(disk, name, rest, warnings);
  warn(warnings);
  say(stdout, summary);
  return 0;
}

int checkCommand(const std::string& name) {
  platform::PosixDisk disk;
  frontend::Database db;
  frontend::IndexCheck check;
  {
    // The three files read as one set, none of them being replaced meanwhile.
    const platform::DirectoryHold hold(disk);
    db = frontend::readDatabase(disk, name);
    check = frontend::checkIndex(db, disk);
  }
  // An index with no entries yet, as import leaves it, is no fault: there is no order to check.
  const std::string state =
      check.noEntries
          ? "not sorted yet: the index holds no entries (vellumo sort " + name + " sorts it)"
      : check.fault.empty() ? "index in order"
                            : check.fault;
  say(stdout, name + ": " +
                  frontend::counted(static_cast<int>(db.records.size()), "record", "records") +
                  ", " + state);
  return check.fault.empty() || check.noEntries ? 0 : EXIT_FAILED;
}

int listOrExport(const std::string& name, bool exporting) {
  platform::PosixDisk disk;
  frontend::Database db;
  std::vector<std::string> notes;
  std::vector<int> order;
  {
    // Read as one set under the hold, and written out after it: a slow reader of the output
    // keeps no other run waiting.
    const platform::DirectoryHold hold(disk);
    db = frontend::readDatabase(disk, name);
    order = frontend::listingOrder(db, disk, notes);
  }
  warn(notes);
  if (exporting) {
    frontend::writeExportCsv(db, order, writeOut);
  } else {
    frontend::writeListLines(db, order, [](std::string_view line) {
      writeOut(line);
      writeOut("\n");
    });
  }
  return 0;
}

// Whether NAME's header is here (whatever the case of its name), for a first word that is no
// command.
bool databaseHere(const std::string& name) {
  try {
    platform::PosixDisk disk;
    return disk.exists(frontend::databaseFile(name, HEADER_EXTENSION));
  } catch (const FrontEndError&) {
    return false;  // a name that cannot name a database names none here
  }
}

// The line names the nearest command, or a database here when one is nearer (a name typed
// wrong).
[[noreturn]] void unknownCommand(const std::string& word) {
  const std::vector<std::string> commands = {"import", "browse", "sort", "check", "list", "export"};
  const std::string& command = frontend::nearestWord(word, commands);
  std::string nearest = "the nearest command is " + command +
                        " (vellumo --help lists the commands; vellumo import makes a database)";
  const std::vector<std::string> databases = browser::databaseNames(app::filesHere());
  if (!databases.empty()) {
    const std::string& database = frontend::nearestWord(word, databases);
    if (frontend::editDistance(word, database) < frontend::editDistance(word, command))
      nearest = "the nearest database here is " + database + ", which vellumo browse " + database +
                " opens (vellumo --help lists the commands)";
  }
  say(stderr, "vellumo: no command and no database here is named \"" + word + "\": " + nearest);
  std::exit(EXIT_BAD_ARGUMENTS);
}

int run(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    // Control back from a run of the module that a browser waits for, in the process it
    // started the module in: nothing to draw, and the browser goes on.
    const std::optional<app::SortRunMarker> started = app::ownSortRunMarker();
    if (started && started->mode == "wait") return 0;
    drawInBrowser(arguments);
  }
  const std::string& command = arguments[0];
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (command == "--help") {
    writeOut(HELP);
    return 0;
  }
  if (command == "--version") {
    writeOut(std::string("vellumo ") + VELLUMO_VERSION + "\n");
    return 0;
  }
  if (isOptionForName(command)) badArguments();
  if (command == "import") return importCommand(rest);
  if (command == "sort") return sortCommand(rest);
  if (command == "check" || command == "list" || command == "export" || command == "browse") {
    if (rest.size() != 1 || isOptionForName(rest[0])) badArguments();
    if (command == "browse") drawInBrowser(arguments);
    if (command == "check") return checkCommand(rest[0]);
    return listOrExport(rest[0], command == "export");
  }
  if (!databaseHere(command)) unknownCommand(command);
  if (!rest.empty()) badArguments();
  drawInBrowser(arguments);
}

}  // namespace

int main(int argc, char** argv) { return vellumo::app::runFrontEnd(argc, argv, run); }
