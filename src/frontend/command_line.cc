/*
 * Picks the command for a command line, runs it and turns whatever ends it into an exit status.
 * The dispatch, the usage and the help all walk one table of commands, so a change to an entry
 * reaches each of them. Commands report failure by throwing, and a single function at the end
 * catches, prints and chooses the status. Words that fit no entry are tried as the name of a
 * database before they are refused.
 */
#include "frontend/command_line.h"

#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "base/exit_status.h"
#include "base/fatal_stop.h"
#include "frontend/commands.h"
#include "frontend/database.h"
#include "frontend/front_end_error.h"
#include "frontend/nearest_word.h"

namespace vellumo::frontend {

namespace {

// The table fills these members by position. A member added in the middle would shift the texts of
// each entry, and two texts swapped that way still compile; one added at the end with a default,
// like byDatabaseName, leaves the entries as they are.
struct Command {
  // The first argument that names it; nullptr: the command of `vellumo` alone.
  const char* word;
  // Gets the arguments after the command's word, or the database's name as its one argument when
  // that name chose the command. What it returns becomes the exit status once the output is
  // finished.
  int (*run)(const std::vector<std::string>& arguments, CommandWorld& world);
  // Its lines in the usage; nullptr where another command's line shows it.
  const char* usage;
  // Its paragraph in the help.
  const char* help;
  // Also run for a first word that names a database here (`vellumo NAME`) and no command. Its
  // usage line stands after those of the commands named by their word.
  bool byDatabaseName = false;
};

// In the order of the help (and of the nearest command named for a word that is none).
const Command COMMANDS[] = {
    {"import", importCommand,
     "vellumo import NAME [FIELD:LENGTH...] [--header] [--replace] < rows.csv\n"
     "       [--delimiter D] [--encoding E] [--translit] [--fill] [--comment C]",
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
     "      stands.\n"},
    {"browse", browseCommand, "vellumo NAME | browse NAME   (the browser)",
     "  vellumo NAME | browse NAME\n"
     "      the browser: NAME's records in index order in this terminal (80 by 24 or more);\n"
     "      browse opens a database named like a command too (vellumo browse list).\n"
     "      Up, Down, PgUp, PgDn, Home, End move; Left, Right scroll; g goes to a record;\n"
     "      Enter edits the record in a form, a adds one, d deletes one; / finds a text and\n"
     "      n the next record holding it; s sorts with the module's dialogue and comes back;\n"
     "      ? shows the keys; q or Ctrl-C leaves. A change rewrites NAME.DTA and rebuilds\n"
     "      the index in the order it was sorted in, recorded in NAME.ORD; after the\n"
     "      module's dialogue, which passes back no answer, the first change asks for it.\n",
     true},
    {"sort", sortCommand,
     "vellumo sort NAME [--width 40|80]\n"
     "vellumo sort NAME FIELD:KEYLENGTH... A|D",
     "  vellumo sort NAME [--width 40|80]\n"
     "      the sort with the module's dialogue, in this terminal (80 or 40 columns). When\n"
     "      the module is done it passes control back to `vellumo`, which opens the browser.\n"
     "  vellumo sort NAME FIELD:KEYLENGTH... A|D\n"
     "      the same sort without a terminal: 1 to 10 sort fields, then A (ascending) or D\n"
     "      (descending); records the order in NAME.ORD; prints one summary line.\n"},
    {"check", checkCommand, "vellumo check NAME | list NAME | export NAME",
     "  vellumo check NAME    checks NAME.INX against NAME.DTA; prints one line (an index\n"
     "                        with no entries yet, as import leaves it, checks)\n"},
    {"list", listCommand, nullptr,
     "  vellumo list NAME     the records in index order as a table under the field names\n"},
    {"export", exportCommand, nullptr,
     "  vellumo export NAME   the records in index order as CSV on standard output\n"},
    {nullptr, returnCommand,
     "vellumo            (after the sort module has run, or to choose a database)",
     "  vellumo               the databases here to choose from (the one CHAIN.EZ names\n"
     "                        first); when the module passes control back from vellumo\n"
     "                        sort NAME, the browser on NAME\n"},
};

// Not an entry of the table, because runCommand answers both options before it looks there;
// usageText and helpText each add this line themselves.
constexpr const char* HELP_AND_VERSION = "vellumo --help | --version";

// helpText joins its pieces with nothing between them, so the blank line before the first command
// has to be part of this text.
constexpr const char* HELP_START =
    "vellumo: the databases of the current directory, and the front end of the sort module\n"
    "vellumo-sort. A database NAME is NAME.HDR (fields), NAME.DTA (records) and NAME.INX (the\n"
    "index); see vellumo-files(5).\n"
    "\n";

// Starts with a newline to set it off from the options line that helpText puts before it. Nothing
// ties the statuses described here to the constants the code returns, so a change to one needs a
// change to the other.
constexpr const char* HELP_END =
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

// vellumo-browser's own answer to --help; it takes vellumo's command lines.
constexpr const char* BROWSER_HELP =
    "usage: vellumo-browser [NAME | browse NAME | sort NAME [--width 40|80]]\n"
    "       vellumo-browser --help | --version\n"
    "\n"
    "The screens of vellumo: the browser, the list of the databases here and the start of the\n"
    "sort module's dialogue. vellumo starts it in its own place, with the same command line,\n"
    "for the commands that draw (vellumo NAME, vellumo browse NAME, vellumo sort NAME and\n"
    "vellumo alone), so that the others load no terminal library. Started by hand with one\n"
    "of those command lines it does the same, and speaks as vellumo.\n"
    "\n"
    "Exit status: as vellumo's; vellumo --help gives them, with the browser's keys.\n";

// The line names the nearest command, or a database here when one is nearer (a name typed
// wrong).
FrontEndError unknownCommand(const std::string& word, CommandWorld& world) {
  // The entry without a word is left out, as a string cannot be made from a null pointer. The list
  // is a named variable because the reference taken below may point into it and is used until the
  // end of the function.
  std::vector<std::string> commands;
  for (const Command& command : COMMANDS)
    if (command.word != nullptr) commands.emplace_back(command.word);
  const std::string& command = nearestWord(word, commands);
  std::string nearest = "the nearest command is " + command +
                        " (vellumo --help lists the commands; vellumo import makes a database)";
  const std::vector<std::string> databases = databaseNames(world.process.fileNames());
  // Without a database here there is no second candidate, and the command stays the suggestion.
  if (!databases.empty()) {
    const std::string& database = nearestWord(word, databases);
    // The database has to be strictly nearer. When both are one edit away from the word, the
    // command is named.
    if (editDistance(word, database) < editDistance(word, command))
      nearest = "the nearest database here is " + database + ", which vellumo browse " + database +
                " opens (vellumo --help lists the commands)";
  }
  return FrontEndError{"no command and no database here is named \"" + word + "\": " + nearest,
                       EXIT_BAD_ARGUMENTS};
}

// The command of `vellumo` alone, or the one a database's name runs.
const Command& commandFor(bool alone) {
  // The table must keep an entry without a word and one marked byDatabaseName. If either were
  // taken out, the loop would find nothing and the fallback would hand the command line to import.
  for (const Command& command : COMMANDS)
    if (alone ? command.word == nullptr : command.byDatabaseName) return command;
  return COMMANDS[0];  // not reached: the table has both
}

// The order of the tests decides what a word means: the two options first, then other options, the
// commands' words, and last the databases. A command therefore wins over a database of the same
// name: with a database called list, vellumo list runs the list command, and vellumo browse list
// is the way to open it.
int runCommand(const std::vector<std::string>& arguments, CommandWorld& world) {
  // Has to come first, since the lines below take the first argument and the range after it, which
  // an empty list does not have.
  if (arguments.empty()) return commandFor(true).run(arguments, world);
  const std::string& first = arguments[0];
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  // The screens are there only in the program that draws, so this pointer also tells which
  // program's help and version to give.
  const bool browserProgram = world.screens != nullptr;
  if (first == "--help") {
    writeOut(world, browserProgram ? BROWSER_HELP : helpText());
    return EXIT_DONE;
  }
  if (first == "--version") {
    writeOut(world, std::string(browserProgram ? BROWSER_PROGRAM : "vellumo") + " " +
                        VELLUMO_VERSION + "\n");
    return EXIT_DONE;
  }
  // Tested before the databases are looked at, so a mistyped option brings the usage and not a
  // suggestion of the nearest name.
  if (isOptionForName(first)) throw BadArguments();
  // The null test must stay in front of the comparison, because comparing a string with a null
  // pointer is undefined.
  for (const Command& command : COMMANDS)
    if (command.word != nullptr && first == command.word) return command.run(rest, world);
  // An unknown name is refused before the number of arguments is judged, so a mistyped command
  // with arguments after it still gets the nearest name and not just the usage.
  if (!databaseHere(world, first)) throw unknownCommand(first, world);
  if (!rest.empty()) throw BadArguments();
  // The name is passed on as the only argument, so the command sees the same list as when its own
  // word stands before the name.
  return commandFor(false).run({first}, world);
}

}  // namespace

// Lines up the usage in a different order from the table: the commands chosen by their word, then
// the one a database's name runs, the one for vellumo alone, and the two options. Entries with no
// usage are passed over, which is how list and export appear only in check's line.
std::string usageText() {
  std::vector<const char*> texts;
  for (const Command& command : COMMANDS)
    if (command.word != nullptr && !command.byDatabaseName && command.usage != nullptr)
      texts.push_back(command.usage);
  texts.push_back(commandFor(false).usage);
  texts.push_back(commandFor(true).usage);
  texts.push_back(HELP_AND_VERSION);
  std::string usage;
  for (const char* text : texts) {
    // One entry's usage can hold several lines, and each is given its own start. Only the very
    // first gets the word usage; the others get seven spaces, the same width, so sort's two forms
    // stand under each other.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      usage += (usage.empty() ? "usage: " : "       ") + line + "\n";
  }
  return usage;
}

// Takes each entry in table order with no test for null, so unlike the usage, the help text of an
// entry may not be left out. Each paragraph also has to end its own last line.
std::string helpText() {
  std::string help = HELP_START;
  for (const Command& command : COMMANDS) help += command.help;
  help += std::string("  ") + HELP_AND_VERSION + "\n";
  return help + HELP_END;
}

int runCommandLine(const std::vector<std::string>& arguments, CommandWorld& world) {
  try {
    const int status = runCommand(arguments, world);
    // Kept inside the try, so an error thrown while the held output is written goes to the same
    // handlers, and the status they choose replaces the one the command returned.
    finishOutput(world);
    return status;
  } catch (const BadArguments& refused) {
    // A BadArguments thrown without a line, as runCommand does, prints the usage alone.
    if (!refused.line.empty()) sayError(world, refused.line);
    world.process.writeError(usageText());
    return refused.status;
  } catch (const CommandError& error) {
    // A BatchRefusal is a CommandError, so one that gets this far is printed with its own status
    // and without the usage.
    if (!error.line.empty()) sayError(world, error.line);
    return error.status;
  } catch (const FatalStop& stop) {
    sayError(world, stopError(stop).line);
    return EXIT_FAILED;
  } catch (const std::bad_alloc&) {
    // The message is one literal, so no text has to be put together here when memory has just run
    // out.
    world.process.writeError("vellumo: Out of memory\n");
    return EXIT_FAILED;
  }
}

}  // namespace vellumo::frontend
