// vellumo, the front end for the databases of the current directory: its browser shows a
// database's records in index order and changes them; it makes a database from CSV, sorts it
// (handing it to the sort module's dialogue, or without a terminal in its own process),
// checks, lists and exports it, and opens the browser again when the module passes control
// back. The work is done in src/frontend and src/browser; this file reads the command
// line, the terminal and the standard streams. `vellumo --help` gives the commands and exit
// statuses.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/code_page.h"
#include "base/fatal_stop.h"
#include "base/file_layout.h"
#include "browser/browser.h"
#include "browser/database_list.h"
#include "dbfiles/handoff_file.h"
#include "frontend/counted.h"
#include "frontend/csv.h"
#include "frontend/database.h"
#include "frontend/front_end_error.h"
#include "frontend/import.h"
#include "frontend/listing.h"
#include "frontend/nearest_word.h"
#include "frontend/sort_command.h"
#include "frontend/text_codes.h"
#include "platform/ncurses_terminal.h"
#include "platform/posix_disk.h"
#include "platform/posix_exec.h"
#include "platform/real_platform.h"
#include "platform/standard_output.h"
#include "platform/stop_signals.h"

namespace {

using namespace vellumo;
using frontend::EXIT_BAD_ARGUMENTS;
using frontend::EXIT_FAILED;
using frontend::FrontEndError;

constexpr const char* SORT_MODULE = "vellumo-sort";
// Set for a run of the module this program starts, as "PID:MODE:NAME": the module passes its
// environment on untouched to the `vellumo` it passes control back to, in the same process
// (PID), which so knows that control comes back from that run. MODE "open": the browser then
// opens on NAME (vellumo sort NAME); "wait": the browser that started the module waits for it
// in the parent process, and the `vellumo` ends at once. A `vellumo` started any other way
// finds no marker of its own, so an old CHAIN.EZ never reopens a database.
constexpr const char* SORT_RUN_VARIABLE = "VELLUMO_SORT_RUN";

std::string sortRunMarker(const std::string& mode, const std::string& name) {
  return std::to_string(getpid()) + ":" + mode + ":" + name;
}

struct SortRunMarker {
  std::string mode;
  std::string name;
};

// The marker of a run this process started, taken out of the environment (whoever set it).
std::optional<SortRunMarker> takeSortRunMarker() {
  const char* value = std::getenv(SORT_RUN_VARIABLE);
  if (value == nullptr) return std::nullopt;
  std::string text = value;
  unsetenv(SORT_RUN_VARIABLE);
  const std::string own = std::to_string(getpid()) + ":";
  if (!text.starts_with(own)) return std::nullopt;
  text.erase(0, own.size());
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  SortRunMarker marker{text.substr(0, colon), text.substr(colon + 1)};
  if (marker.mode != "open" && marker.mode != "wait") return std::nullopt;
  return marker;
}

constexpr const char* USAGE =
    "usage: vellumo import NAME [FIELD:LENGTH...] [--header] [--replace] < rows.csv\n"
    "              [--delimiter D] [--encoding E] [--translit] [--fill] [--comment C]\n"
    "       vellumo sort NAME [--width 40|80]\n"
    "       vellumo sort NAME FIELD:KEYLENGTH... A|D\n"
    "       vellumo check NAME | list NAME | export NAME\n"
    "       vellumo NAME | browse NAME   (the browser)\n"
    "       vellumo            (after the sort module has run, or to choose a database)\n"
    "       vellumo --help | --version\n";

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

// The reader of standard output has gone (a closed pipe): the command ends without a word, as
// a filter does, with the status a filter ends with.
struct ReaderGone {};
constexpr int EXIT_READER_GONE = 128 + SIGPIPE;

[[noreturn]] void outputFailed(int error) {
  if (error == EPIPE) throw ReaderGone{};
  throw FrontEndError{platform::standardOutputProblem(error)};
}

// Everything for standard output goes through here: a write that fails (a full disk,
// /dev/full, past the file-size limit) ends the command with status 1 and a line naming the
// cause, never with status 0 and a file cut short.
void writeOut(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) outputFailed(errno);
}

// What stdio still holds is written before the status is given.
void finishOutput() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) outputFailed(errno);
}

// A line of the front end's own: the names and values in it come from arguments, files and
// data, so whatever in them would act on the terminal is shown instead (see visibleText).
void say(std::FILE* stream, const std::string& line) {
  if (stream == stdout)
    writeOut(frontend::visibleText(line) + "\n");
  else
    std::fprintf(stream, "%s\n", frontend::visibleText(line).c_str());
}

[[noreturn]] void badArguments(const std::string& line = "") {
  if (!line.empty()) say(stderr, "vellumo: " + line);
  std::fputs(USAGE, stderr);
  std::exit(EXIT_BAD_ARGUMENTS);
}

void warn(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) say(stderr, "vellumo: " + line);
}

bool isOption(const std::string& argument) {
  return argument.size() > 1 && argument[0] == '-' && argument[1] == '-';
}

// Where a database name is expected, an argument that begins with '-' is an option (and none
// is taken there): `vellumo -h` asks for help, not for a sort of the database "-h".
bool isOptionForName(const std::string& argument) {
  return !argument.empty() && argument[0] == '-';
}

// For the commands that write files: a SIGTERM, SIGHUP, SIGINT or SIGQUIT removes the aside
// files, as in the module, and a write past the file-size limit or to a closed pipe fails
// instead of ending the process before they are removed. The handlers go with the exec of
// the module, which installs its own. The commands that only read keep the defaults, so that
// `vellumo export NAME | head` ends as any filter does.
void catchStopSignals() { platform::installStopSignals(); }

// The module takes no arguments: it gets a command line of its own name alone.
platform::PosixExec moduleExec() {
  char* const ownName[] = {const_cast<char*>(SORT_MODULE), nullptr};
  return platform::PosixExec(const_cast<char**>(ownName));
}

// The sort module's program file, as the module looks for the front end: beside the path this
// program was started through, then beside its program file. Throws FrontEndError when it is
// not there or cannot be run.
std::string sortModulePath(const platform::PosixExec& exec) {
  const std::vector<std::string> directories = exec.programDirectories();
  if (directories.empty()) throw FrontEndError{"cannot find this program's own file"};
  std::string module;
  for (const std::string& directory : directories) {
    module = directory + "/" + SORT_MODULE;
    if (access(module.c_str(), F_OK) == 0) break;
  }
  if (access(module.c_str(), X_OK) != 0)
    throw FrontEndError{module + " cannot be started: " + std::strerror(errno)};
  return module;
}

// The interactive sort: CHAIN.EZ for NAME, then the module in this process.
int interactiveSort(const std::string& name, const std::vector<std::string>& options) {
  int width = 80;
  if (options.size() == 2 && options[0] == "--width" && (options[1] == "40" || options[1] == "80"))
    width = options[1] == "40" ? 40 : 80;
  else if (!options.empty())
    badArguments();
  const std::string problem = platform::terminalProblem();
  if (!problem.empty()) throw FrontEndError{"the sort dialogue needs a terminal: " + problem};
  platform::PosixExec exec = moduleExec();
  const std::string module = sortModulePath(exec);
  catchStopSignals();
  platform::PosixDisk disk;
  // Held from the reading of the database until the module has read this CHAIN.EZ and the
  // header: the hold passes to it with control, so no other run's CHAIN.EZ comes between.
  const platform::DirectoryHold hold(disk);
  frontend::prepareHandoff(disk, name, width);
  setenv(SORT_RUN_VARIABLE, sortRunMarker("open", name).c_str(), 1);
  disk.keepHoldAcrossExec();
  exec.replaceWith(module);
  // Only a failed exec comes back, with errno saying why.
  const int error = errno;
  throw FrontEndError{module + " cannot be started: " + std::strerror(error) +
                      " (CHAIN.EZ is written)"};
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

// The browser's `s`: the module's dialogue in a child process, which the module's hand-back
// (the `vellumo` it passes control to, in that child) ends at once, or the module's own stop.
class ModuleInChildProcess : public browser::SortModule {
 public:
  browser::SortRun run(const std::string& name) override {
    browser::SortRun run;
    try {
      platform::PosixExec exec = moduleExec();
      const std::string module = sortModulePath(exec);
      platform::PosixDisk disk;
      // As for vellumo sort NAME: held until the module has read this CHAIN.EZ, the hold
      // passed on to the child alone.
      std::optional<platform::DirectoryHold> hold(std::in_place, disk);
      frontend::prepareHandoff(disk, name, 80);
      const platform::ChildEnd end = exec.runChild(
          module,
          [&] {
            setenv(SORT_RUN_VARIABLE, sortRunMarker("wait", name).c_str(), 1);
            disk.keepHoldAcrossExec();
          },
          [&] { hold.reset(); });
      if (end.startError != 0) {
        run.line = module + " cannot be started: " + std::strerror(end.startError) +
                   "; the index is as it was";
        return run;
      }
      run.ended =
          end.status == 0 ? browser::SortRun::Ended::handedBack : browser::SortRun::Ended::stopped;
      run.status = end.status;
      run.line = frontend::visibleText(end.errorOutput.substr(0, end.errorOutput.find('\n')));
    } catch (const FrontEndError& error) {
      run.line = error.line;
    }
    return run;
  }
};

// The browser on NAME, or on the databases of `choices` (the one CHAIN.EZ names first) when
// NAME is empty: the list again after each, until q in the list or Ctrl-C anywhere.
int browseCommand(std::string name, const std::vector<std::string>& choices = {},
                  const std::string& note = {}) {
  if (choices.empty()) {
    // A database that cannot be read is said so whether or not there is a terminal.
    platform::PosixDisk disk;
    const platform::DirectoryHold hold(disk);
    frontend::readDatabase(disk, name);
  }
  char program[] = "vellumo";
  char* argv[] = {program, nullptr};
  platform::RealPlatform real(argv, cp437Glyphs());
  const std::string problem = real.takeTerminal();
  if (!problem.empty()) throw FrontEndError{"the browser needs a terminal: " + problem};
  real.keyboardTakesCharacters();
  real.keyboardDropsKeysTypedUnseen();
  real.keyboardReportsSizeChanges();
  real.keyboardTakesPastes();
  platform::Platform& io = real.get();
  ModuleInChildProcess sorter;
  if (choices.empty()) {
    browser::browse(io.terminal, io.keyboard, io.disk, sorter, name);
    io.terminal.release();
    return 0;
  }
  std::string message = note;
  for (;;) {
    const std::optional<std::string> chosen = browser::chooseDatabase(
        io.terminal, io.keyboard, browser::listDatabases(io.disk, choices), message, name);
    if (!chosen) break;
    name = *chosen;
    message.clear();
    if (browser::browse(io.terminal, io.keyboard, io.disk, sorter, name).ctrlC) break;
  }
  browser::showBlank(io.terminal);
  io.terminal.release();
  return 0;
}

// The names of the files of the current directory.
std::vector<std::string> filesHere() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(".")) {
    while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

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
  if (rest.empty() || isOption(rest[0])) return interactiveSort(name, rest);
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

// `vellumo` alone. Control back from a run of the module that this process started: ends at
// once for a browser that waits for the run; else the browser on the database CHAIN.EZ names.
// Otherwise the databases of the current directory to choose from, the one CHAIN.EZ names
// first.
int returnCommand() {
  const std::optional<SortRunMarker> started = takeSortRunMarker();
  if (started && started->mode == "wait") return 0;
  platform::PosixDisk disk;
  std::optional<ReturnedHandoff> handoff;
  bool here = false;
  {
    // The module passes its hold on with control: the CHAIN.EZ it wrote is read before any
    // other run can replace it, and the hold is given up before the browser waits for keys.
    const platform::DirectoryHold hold(disk);
    handoff = readReturnedHandoff(disk);
    here = handoff && disk.exists(frontend::databaseFile(handoff->databaseName, HEADER_EXTENSION));
  }
  const bool handedBack = started && handoff && handoff->databaseName == started->name;
  if (handedBack && here) return browseCommand(handoff->databaseName);
  std::vector<std::string> names = browser::databaseNames(filesHere());
  const std::string gone = handedBack ? handoff->databaseName : "";
  if (names.empty() && gone.empty())
    throw FrontEndError{
        "no database here: vellumo import NAME FIELD:LENGTH... < rows.csv "
        "makes one"};
  if (names.empty())
    throw FrontEndError{"no database here: " + gone +
                        ", which CHAIN.EZ names, is gone; "
                        "vellumo import NAME FIELD:LENGTH... < rows.csv makes one"};
  if (handoff && here) {
    // Named as CHAIN.EZ has it, in whatever case the header's file is.
    const auto named = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
      return strcasecmp(name.c_str(), handoff->databaseName.c_str()) == 0;
    });
    if (named != names.end()) std::rotate(names.begin(), named, named + 1);
  }
  return browseCommand("", names,
                       gone.empty() ? "" : gone + ", which CHAIN.EZ names, is gone: choose one");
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
  const std::vector<std::string> databases = browser::databaseNames(filesHere());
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
  if (arguments.empty()) return returnCommand();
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
    if (command == "browse") return browseCommand(rest[0]);
    if (command == "check") return checkCommand(rest[0]);
    return listOrExport(rest[0], command == "export");
  }
  if (!databaseHere(command)) unknownCommand(command);
  if (!rest.empty()) badArguments();
  return browseCommand(command);
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit fails with EFBIG, reported as any failed write, instead of
  // ending the process on the spot. (The commands that write files catch it with the stop
  // signals, and a closed pipe keeps its default for the readers.)
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    const int status = run(std::vector<std::string>(argv + 1, argv + argc));
    finishOutput();
    return status;
  } catch (const ReaderGone&) {
    return EXIT_READER_GONE;
  } catch (const FrontEndError& error) {
    say(stderr, "vellumo: " + error.line);
    return error.status;
  } catch (const FatalStop& stop) {
    say(stderr, "vellumo: " + stop.line());
    return EXIT_FAILED;
  } catch (const std::bad_alloc&) {
    std::fputs("vellumo: Out of memory\n", stderr);
    return EXIT_FAILED;
  }
}
