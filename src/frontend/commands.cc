#include "frontend/commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/file_layout.h"
#include "dbfiles/handoff_file.h"
#include "frontend/counted.h"
#include "frontend/csv.h"
#include "frontend/database.h"
#include "frontend/front_end_error.h"
#include "frontend/import.h"
#include "frontend/listing.h"
#include "frontend/sort_command.h"
#include "frontend/sort_run_marker.h"

namespace vellumo::frontend {

namespace {

// The one NAME of check, list, export and browse.
const std::string& onlyName(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1 || isOptionForName(arguments[0])) throw BadArguments();
  checkDatabaseName(arguments[0]);
  return arguments[0];
}

// The interactive sort: CHAIN.EZ for NAME, then the module in this process's place.
int sortWithDialogue(const std::string& name, const std::vector<std::string>& options,
                     CommandWorld& world) {
  int width = 80;
  if (options.size() == 2 && options[0] == "--width" && (options[1] == "40" || options[1] == "80"))
    width = options[1] == "40" ? 40 : 80;
  else if (!options.empty())
    throw BadArguments();
  const std::string problem = world.screens->dialogueProblem();
  if (!problem.empty()) throw FrontEndError{"the sort dialogue needs a terminal: " + problem};
  const std::string module = programBeside(world.module, SORT_MODULE);
  world.process.catchStopSignals();
  // Held from the reading of the database until the module has read this CHAIN.EZ and the
  // header: the hold passes to it with control, so no other run's CHAIN.EZ comes between.
  const platform::DirectoryHold hold(world.disk);
  prepareHandoff(world.disk, name, width);
  markSortRun(world.process, SortRunMarker::Mode::open, name);
  world.disk.keepHoldAcrossExec();
  world.module.replaceWith(module);
  // Only a failed exec comes back, with errno saying why.
  throw FrontEndError{module + " cannot be started: " + std::strerror(errno) +
                      " (CHAIN.EZ is written)"};
}

// Reads the database as one set under the hold, and writes it out after it: a slow reader of
// the output keeps no other run waiting.
int listOrExport(const std::string& name, bool exporting, CommandWorld& world) {
  Database db;
  std::vector<std::string> notes;
  std::vector<int> order;
  {
    const platform::DirectoryHold hold(world.disk);
    db = readDatabase(world.disk, name, RecordUse::every);
    order = listingOrder(db, world.disk, notes);
  }
  sayErrors(world, notes);
  if (exporting) {
    writeExportCsv(db, order, [&](std::string_view row) { writeOut(world, row); });
  } else {
    writeListLines(db, order, [&](std::string_view line) {
      writeOut(world, line);
      writeOut(world, "\n");
    });
  }
  return EXIT_DONE;
}

}  // namespace

int importCommand(const std::vector<std::string>& arguments, CommandWorld& world) {
  if (arguments.empty() || isOptionForName(arguments[0])) throw BadArguments();
  ImportOptions options;
  std::vector<std::string> fields;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool valued =
        argument == "--delimiter" || argument == "--encoding" || argument == "--comment";
    if (valued && i + 1 == arguments.size()) throw BadArguments(argument + " takes a value");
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
        throw BadArguments(
            "--comment takes one character that begins the lines to skip, such as #");
      options.comment = comment[0];
    } else if (argument == "--delimiter") {
      options.delimiter = delimiterNamed(arguments[++i]);
      if (options.delimiter == '\0')
        throw BadArguments(
            "--delimiter takes comma, semicolon, tab or bar (or the character itself)");
    } else if (argument == "--encoding") {
      const auto encoding = encodingNamed(arguments[++i]);
      if (!encoding) throw BadArguments("--encoding takes utf-8, latin1, cp1252 or cp437");
      options.encoding = *encoding;
    } else if (isOption(argument)) {
      throw BadArguments("import does not take " + argument);
    } else {
      fields.push_back(argument);
    }
  }
  if (options.comment != '\0' && options.comment == options.delimiter)
    throw BadArguments("--comment and --delimiter take different characters");
  const std::string& name = arguments[0];
  checkDatabaseName(name);
  const std::vector<FieldChoice> choices = parseFieldArguments(fields);
  // Before any file is opened, which would take the place of a closed standard input.
  switch (world.process.inputKind()) {
    case platform::InputKind::closed:
      throw FrontEndError{
          "standard input is closed: import reads the CSV rows from standard input (vellumo "
          "import NAME ... < rows.csv); nothing written"};
    case platform::InputKind::terminal:
      throw BadArguments("import reads the CSV rows from standard input, not from a terminal");
    case platform::InputKind::other:
      break;
  }
  world.process.catchStopSignals();
  StandardInput input(world.process);
  const ImportPlan plan = planImport(world.disk, name, choices, input, options);
  // Printed before anything is written, so that a user sees the fields chosen even when a
  // fault stands.
  for (const std::string& line : plan.summary) sayOut(world, line);
  finishOutput(world);
  if (!plan.faults.empty()) {
    sayErrors(world, plan.faults);
    return EXIT_FAILED;
  }
  writeImport(world.disk, name, plan.files, options.replace);
  sayErrors(world, plan.warnings);
  sayOut(world, name + ": " + counted(plan.files.rows, "record", "records") + " imported");
  return EXIT_DONE;
}

int sortCommand(const std::vector<std::string>& arguments, CommandWorld& world) {
  if (arguments.empty() || isOptionForName(arguments[0])) throw BadArguments();
  const std::string& name = arguments[0];
  checkDatabaseName(name);
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  // With the dialogue: in the terminal, which the module takes.
  if (rest.empty() || isOption(rest[0])) {
    drawHere(world);
    return sortWithDialogue(name, rest, world);
  }
  world.process.catchStopSignals();
  std::vector<std::string> warnings;
  const std::string summary = sortInBatch(world.disk, name, rest, warnings);
  sayErrors(world, warnings);
  sayOut(world, summary);
  return EXIT_DONE;
}

int checkCommand(const std::vector<std::string>& arguments, CommandWorld& world) {
  const std::string& name = onlyName(arguments);
  Database db;
  IndexCheck check;
  {
    // The three files read as one set, none of them being replaced meanwhile.
    const platform::DirectoryHold hold(world.disk);
    db = readDatabase(world.disk, name);
    check = checkIndex(db, world.disk);
  }
  // An index with no entries yet, as import leaves it, is no fault: there is no order to check.
  const std::string state =
      check.noEntries
          ? "not sorted yet: the index holds no entries (vellumo sort " + name + " sorts it)"
      : check.fault.empty() ? "index in order"
                            : check.fault;
  sayOut(world, name + ": " + counted(static_cast<int>(db.records.size()), "record", "records") +
                    ", " + state);
  return check.fault.empty() || check.noEntries ? EXIT_DONE : EXIT_FAILED;
}

int listCommand(const std::vector<std::string>& arguments, CommandWorld& world) {
  return listOrExport(onlyName(arguments), false, world);
}

int exportCommand(const std::vector<std::string>& arguments, CommandWorld& world) {
  return listOrExport(onlyName(arguments), true, world);
}

int browseCommand(const std::vector<std::string>& arguments, CommandWorld& world) {
  const std::string& name = onlyName(arguments);
  drawHere(world);
  world.screens->browse(name);
  return EXIT_DONE;
}

int returnCommand(const std::vector<std::string>& arguments, CommandWorld& world) {
  if (!arguments.empty()) throw BadArguments();
  // Control back from a run of the module that a browser waits for, in the process it started
  // the module in: nothing to draw, and the browser goes on.
  if (const std::optional<SortRunMarker> own = ownSortRun(world.process);
      own && own->mode == SortRunMarker::Mode::wait)
    return EXIT_DONE;
  drawHere(world);
  const std::optional<SortRunMarker> started = takeSortRun(world.process);
  std::optional<ReturnedHandoff> handoff;
  bool here = false;
  {
    // The module passes its hold on with control: the CHAIN.EZ it wrote is read before any
    // other run can replace it, and the hold is given up before the browser waits for keys.
    const platform::DirectoryHold hold(world.disk);
    handoff = readReturnedHandoff(world.disk);
    here = handoff && world.disk.exists(databaseFile(handoff->databaseName, HEADER_EXTENSION));
  }
  const bool handedBack = started && handoff && handoff->databaseName == started->name;
  if (handedBack && here) {
    world.screens->browse(handoff->databaseName);
    return EXIT_DONE;
  }
  std::vector<std::string> names = databaseNames(world.process.fileNames());
  const std::string gone = handedBack ? handoff->databaseName : "";
  const std::string makeOne = "vellumo import NAME FIELD:LENGTH... < rows.csv makes one";
  if (names.empty() && gone.empty()) throw FrontEndError{"no database here: " + makeOne};
  if (names.empty())
    throw FrontEndError{"no database here: " + gone + ", which CHAIN.EZ names, is gone; " +
                        makeOne};
  if (handoff && here) {
    // Named as CHAIN.EZ has it, in whatever case the header's file is.
    const auto named = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
      return sameName(name, handoff->databaseName);
    });
    if (named != names.end()) std::rotate(names.begin(), named, named + 1);
  }
  world.screens->chooseAndBrowse(
      names, gone.empty() ? "" : gone + ", which CHAIN.EZ names, is gone: choose one");
  return EXIT_DONE;
}

bool databaseHere(CommandWorld& world, const std::string& name) {
  return canNameDatabase(name) && world.disk.exists(databaseFile(name, HEADER_EXTENSION));
}

}  // namespace vellumo::frontend
