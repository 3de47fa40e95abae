// vellumo's command lines run as its main runs them, on the fakes: a disk in memory, a process
// whose streams, environment and directory are strings, the programs it starts recorded, and
// the screens of the commands that draw recorded. The texts and files expected are written
// out here.
#include "frontend/command_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_disk.h"
#include "fakes/fake_process.h"
#include "fakes/fixture_bytes.h"
#include "fakes/recording_exec.h"
#include "frontend/front_end_error.h"

namespace vellumo::frontend {
namespace {

using fakes::textBlock;

// Drives runCommandLine through a Session: a test prepares the fake disk, streams, environment or
// terminal, calls the session once, and then compares the status, the output, the screens shown
// and the files. The flag given to that call chooses between the two programs, because without
// screens the commands that draw have to start vellumo-browser instead. A start leaves
// runCommandLine as a thrown ProgramStarted, so a run ends either with a status or with the path
// of a started program. Most tests walk a table of cases with a new Session for each row, so no
// row sees what another one changed.
const std::string USAGE =
    "usage: vellumo import NAME [FIELD:LENGTH...] [--header] [--replace] < rows.csv\n"
    "              [--delimiter D] [--encoding E] [--translit] [--fill] [--comment C]\n"
    "       vellumo sort NAME [--width 40|80]\n"
    "       vellumo sort NAME FIELD:KEYLENGTH... A|D\n"
    "       vellumo check NAME | list NAME | export NAME\n"
    "       vellumo NAME | browse NAME   (the browser)\n"
    "       vellumo            (after the sort module has run, or to choose a database)\n"
    "       vellumo --help | --version\n";

// The screens, recorded: which the commands showed, on what.
class RecordingScreens : public Screens {
 public:
  // An empty text means the terminal will do for the dialogue; anything else is the reason that
  // the sort command puts on its error line.
  std::string dialogueProblem() override { return problem; }
  void browse(const std::string& name) override {
    // Recorded before the throw, so a browse that fails still leaves its line in `shown`.
    shown.push_back("browse " + name);
    if (fails) throw FrontEndError{"the browser needs a terminal: not one"};
  }
  // Builds one line to compare: the names in the order they were offered, then the note after a
  // slash if there is one. CLUB and P with no note give "choose CLUB P".
  void chooseAndBrowse(const std::vector<std::string>& names, const std::string& note) override {
    std::string line = "choose";
    for (const std::string& name : names) line += " " + name;
    shown.push_back(line + (note.empty() ? "" : " / " + note));
  }

  std::string problem;
  // Makes browse() throw the FrontEndError by which real screens report that they cannot draw.
  bool fails = false;
  std::vector<std::string> shown;
};

// NAME 4 and AGE# 2, three records; an index in record order, which checks.
void addPeople(fakes::FakeDisk& disk) {
  // The lengths 4 and 2 fix the layout of the other two files, so a change here has to be carried
  // into P.DTA and P.INX as well.
  disk.files["P.HDR"] = textBlock("\"NAME\",4\r\n\"AGE#\",2\r\n");
  // Each record is 4 + 2 characters and one closing blank, 7 bytes: "ZED 42 " is ZED and 42. The
  // last 7 bytes begin with a backslash and mark the end, so the file is 28 bytes long for three
  // records.
  disk.files["P.DTA"] = "ZED 42 ANN  7 BO  19 \\      ";
  // An entry is 8 bytes: two characters of NAME, the two of AGE#, and a record number of four
  // digits. "AN 70002" is ANN, 7, record 2. The entries run 1, 2, 3, so list and export give the
  // records in the order of P.DTA.
  disk.files["P.INX"] = "ZE420001AN 70002BO190003\\       ";
}

// One process of vellumo (screens off) or of vellumo-browser (screens on), and what it did.
struct Session {
  fakes::FakeDisk disk;
  fakes::FakeProcess process;
  // Starts vellumo-browser. It is kept apart from `module`, which starts vellumo-sort, so a test
  // can make one program fail to start and leave the other alone.
  fakes::RecordingExec self;
  fakes::RecordingExec module;
  RecordingScreens screens;
  // Stays -1 when a program was started, since runCommandLine then did not return a status.
  int status = -1;
  std::string started;  // the program started in this process's place, if any

  // The database P is there from the start; a test that wants another disk changes or clears the
  // files before it calls the session.
  Session() { addPeople(disk); }

  // Call it after the disk, process and fakes are set up. `drawing` true runs the command line as
  // vellumo-browser, false as vellumo.
  Session& operator()(const std::vector<std::string>& arguments, bool drawing = false) {
    // The directory listing is a separate list from the disk's files, so it is made anew here from
    // whatever the test has put on the disk by now. Files written during the run do not get into
    // it.
    process.names.clear();
    for (const auto& [name, bytes] : disk.files) process.names.push_back(name);
    // The null pointer is what tells runCommandLine that this process cannot draw. The world is
    // built from the session's own members, so what the run does to them can be read there
    // afterwards.
    CommandWorld world{disk, process, self, module, drawing ? &screens : nullptr};
    try {
      status = runCommandLine(arguments, world);
    } catch (const fakes::ProgramStarted& program) {
      // A successful start replaces the process, so the fake throws rather than returns. The path
      // is kept, whichever of the two execs started it, and `status` is left as it was.
      started = program.program;
    }
    return *this;
  }
};

TEST(CommandLine, TheUsageAndTheHelpComeFromTheTableWordForWord) {
  // The same text follows the error line in several refusals below, so a change to the usage shows
  // up in those tests too.
  EXPECT_EQ(USAGE, usageText());
  EXPECT_EQ(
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
      "     file it writes is the old one or the complete new one, and none is left aside\n",
      helpText());
}

// Which command a command line runs in vellumo, which draws nothing: the ones that draw start
// vellumo-browser in its place with the same command line (the fake records only the path);
// the others answer here. A database NAME here is P; "list" is none.
TEST(CommandLine, VellumoHandsTheCommandsThatDrawToVellumoBrowser) {
  // The fake exec gives /usr/bin as the program's directory, and the browser is looked for there
  // under its own name.
  const std::string browser = "/usr/bin/vellumo-browser";
  // A lone word that is neither a command nor a database gets this suggestion, with status 2.
  // Words that begin with a dash, such as -h, and commands with the wrong number of arguments get
  // the usage instead.
  const std::string noSuch =
      "vellumo: no command and no database here is named \"lisst\": the nearest command is list "
      "(vellumo --help lists the commands; vellumo import makes a database)\n";
  // `started` decides how a row is read: with a path, the -1 in `status` is just a filler, and
  // with "" the command answered here and its status counts. {"p"} finds P, so case does not
  // matter in a name, and "list" after browse is taken as a database name although no such
  // database exists.
  const struct {
    std::vector<std::string> arguments;
    std::string started;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{}, browser, -1, "", ""},
      {{"P"}, browser, -1, "", ""},
      {{"p"}, browser, -1, "", ""},
      {{"browse", "P"}, browser, -1, "", ""},
      {{"browse", "list"}, browser, -1, "", ""},
      {{"sort", "P"}, browser, -1, "", ""},
      {{"sort", "P", "--width", "40"}, browser, -1, "", ""},
      // Its options are vellumo-browser's to refuse.
      {{"sort", "P", "--width", "50"}, browser, -1, "", ""},
      {{"--version"}, "", 0, "vellumo 1.0.0\n", ""},
      {{"check", "P"}, "", 0, "P: 3 records, index in order\n", ""},
      {{"lisst"}, "", 2, "", noSuch},
      {{"-h"}, "", 2, "", USAGE},
      {{"--width"}, "", 2, "", USAGE},
      {{"check"}, "", 2, "", USAGE},
      {{"check", "P", "Q"}, "", 2, "", USAGE},
      {{"browse"}, "", 2, "", USAGE},
      {{"browse", "-P"}, "", 2, "", USAGE},
      {{"P", "extra"}, "", 2, "", USAGE},
      {{"sort"}, "", 2, "", USAGE},
      {{"import"}, "", 2, "", USAGE},
      {{"import", "P", "--bogus"}, "", 2, "", "vellumo: import does not take --bogus\n" + USAGE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Session run;
    run(c.arguments);
    EXPECT_EQ(c.started, run.started);
    // After a start there is no status to compare, because the exception left runCommandLine
    // before it could return one.
    if (c.started.empty()) {
      EXPECT_EQ(c.status, run.status);
    }
    EXPECT_EQ(c.out, run.process.out);
    EXPECT_EQ(c.err, run.process.err);
    EXPECT_TRUE(run.screens.shown.empty());
  }
}

// vellumo-browser runs the same command lines and draws them itself; its --help and
// --version are its own.
TEST(CommandLine, VellumoBrowserDrawsTheCommandsThatDraw) {
  // `outStart` is compared as a beginning, so the --help row needs just the first line of that
  // text. An empty one fits whatever was printed.
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> shown;
    int status;
    std::string outStart;
  } cases[] = {
      {{"P"}, {"browse P"}, 0, ""},
      {{"p"}, {"browse p"}, 0, ""},
      {{"browse", "P"}, {"browse P"}, 0, ""},
      {{}, {"choose P"}, 0, ""},
      {{"check", "P"}, {}, 0, "P: 3 records, index in order\n"},
      {{"--version"}, {}, 0, "vellumo-browser 1.0.0\n"},
      {{"--help"},
       {},
       0,
       "usage: vellumo-browser [NAME | browse NAME | sort NAME [--width 40|80]]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Session run;
    run(c.arguments, true);
    // With screens at hand these command lines are carried out in this process, where vellumo
    // would have started another program for the ones that draw.
    EXPECT_EQ("", run.started);
    EXPECT_EQ(c.status, run.status);
    // The name reaches the screens as it was typed: "p" is passed on as "browse p", not as the P
    // of the file names.
    EXPECT_EQ(c.shown, run.screens.shown);
    EXPECT_TRUE(run.process.out.starts_with(c.outStart)) << run.process.out;
    EXPECT_EQ("", run.process.err);
  }
}

// Every command refuses a NAME that cannot name a database alike, as a command line it does
// not take, before anything is read, written or started.
TEST(CommandLine, ANameThatCannotNameADatabaseIsRefusedByEveryCommand) {
  const std::string line =
      "vellumo: \"A,B\" cannot name a database: 1 to 8 characters, without a point, slash, "
      "colon, quotation mark, comma or control character\n";
  // Both forms of sort are here, with sort fields and with the dialogue, since they take different
  // ways through the command and have to give the same refusal.
  const std::vector<std::vector<std::string>> commandLines = {
      {"import", "A,B", "X:3"}, {"sort", "A,B", "X:3", "A"},
      {"sort", "A,B"},          {"sort", "A,B", "--width", "40"},
      {"check", "A,B"},         {"list", "A,B"},
      {"export", "A,B"},        {"browse", "A,B"}};
  // Without screens, browse and the dialogue sort would normally start vellumo-browser; the name
  // has to be refused before that happens, with the same line in both programs.
  for (const bool drawing : {false, true}) {
    for (const auto& arguments : commandLines) {
      SCOPED_TRACE(testing::PrintToString(arguments) + (drawing ? " in vellumo-browser" : ""));
      Session run;
      // Gives import a row to read, so that the refusal can come from the name and not from empty
      // input.
      run.process.stdinText = "x\r\n";
      // A copy, not a reference: it has to keep the files as they were before the run.
      const auto before = run.disk.files;
      run(arguments, drawing);
      EXPECT_EQ(2, run.status);
      EXPECT_EQ(line, run.process.err);
      EXPECT_EQ("", run.started);
      EXPECT_TRUE(run.screens.shown.empty());
      EXPECT_EQ(before, run.disk.files);
      // The disk notes the taking of its lock as an event too, so an empty list means that the
      // refusal came even before the hold.
      EXPECT_TRUE(run.disk.events.empty());
    }
  }
}

TEST(CommandLine, AMissingVellumoBrowserIsNamed) {
  Session run;
  // The fake answers ENOENT for this path, which is where "No such file or directory" in the line
  // below comes from.
  run.self.missing = {"/usr/bin/vellumo-browser"};
  run({"browse", "P"});
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("vellumo: /usr/bin/vellumo-browser cannot be started: No such file or directory\n",
            run.process.err);
  // Beside the path it was started through, then beside its own file: the first that stands.
  Session linked;
  // Two directories to look in, in this order. The browser is absent from the first, so the one in
  // /opt/pkg has to be found.
  linked.self.directories = {"/opt/bin", "/opt/pkg"};
  linked.self.missing = {"/opt/bin/vellumo-browser"};
  linked({"P"});
  EXPECT_EQ("/opt/pkg/vellumo-browser", linked.started);
  // The fake records a path before it answers, even one that is absent. A single entry therefore
  // shows that /opt/bin was ruled out by asking whether the program can start, not by trying to
  // start it.
  EXPECT_EQ((std::vector<std::string>{"/opt/pkg/vellumo-browser"}), linked.self.started);
  Session unknown;
  // No directory at all means that the program could not find its own file, which is a different
  // error from a browser that is absent.
  unknown.self.directories = {};
  unknown({});
  EXPECT_EQ(1, unknown.status);
  EXPECT_EQ("vellumo: cannot find this program's own file\n", unknown.process.err);
}

// `vellumo` in the process that a browser's `s` started the module in (its own "wait" marker)
// ends at once, in vellumo itself; any other marker is no reason to.
TEST(CommandLine, TheHandBackToAWaitingBrowserEndsAtOnce) {
  // The marker holds a process number, a word and a database name, with colons between them.
  // "4242:wait:P" fits this process; 4243 is another process, "open" and "stay" are other words,
  // and "4242:wait" lacks the name, so those four go on to start vellumo-browser.
  const struct {
    std::string marker;
    bool endsAtOnce;
  } cases[] = {{"4242:wait:P", true},
               {"4243:wait:P", false},
               {"4242:open:P", false},
               {"4242:wait", false},
               {"4242:stay:P", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marker);
    Session run;
    run.process.environment["VELLUMO_SORT_RUN"] = c.marker;
    run({});
    EXPECT_EQ(c.endsAtOnce ? "" : "/usr/bin/vellumo-browser", run.started);
    if (c.endsAtOnce) {
      EXPECT_EQ(0, run.status);
    }
    // Left for vellumo-browser, in the same process.
    EXPECT_EQ(c.marker, run.process.environment["VELLUMO_SORT_RUN"]);
  }
}

// `vellumo` alone in vellumo-browser: the browser on the database that the module's run this
// process started (its "open" marker) handed back, else the list; the marker is taken out.
TEST(CommandLine, TheReturnFromTheModuleOpensTheDatabaseItSorted) {
  const std::string note = "Q, which CHAIN.EZ names, is gone: choose one";
  // P opens directly when the marker has this process's number and "open" and names the database
  // that CHAIN.EZ hands back with a negative number. If one of these does not hold, the list is
  // shown. A handed-back P still comes first there ("choose P CLUB"); without one the names are in
  // alphabetical order ("choose CLUB P").
  const struct {
    const char* what;
    std::optional<std::string> marker;
    std::optional<std::string> handoff;  // CHAIN.EZ as the module leaves it
    bool withClub;
    std::vector<std::string> shown;
    int status;
    std::string err;
  } cases[] = {
      {"handed back", "4242:open:P", "\"P\",-7", false, {"browse P"}, 0, ""},
      {"handed back, named in another case", "4242:open:p", "\"p\",-7", false, {"browse p"}, 0, ""},
      {"another process's run", "99:open:P", "\"P\",-7", true, {"choose P CLUB"}, 0, ""},
      {"no marker: the one CHAIN.EZ names first",
       std::nullopt,
       "\"P\",-7",
       true,
       {"choose P CLUB"},
       0,
       ""},
      {"no CHAIN.EZ", std::nullopt, std::nullopt, true, {"choose CLUB P"}, 0, ""},
      {"CHAIN.EZ as the front end wrote it",
       "4242:open:P",
       "\"P\",7,8,80",
       true,
       {"choose CLUB P"},
       0,
       ""},
      {"the database handed back is gone",
       "4242:open:Q",
       "\"Q\",-7",
       true,
       {"choose CLUB P / " + note},
       0,
       ""},
      {"the marker names another database",
       "4242:open:Q",
       "\"P\",-7",
       true,
       {"choose P CLUB"},
       0,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session run;
    // A header file alone is enough for CLUB to be offered in the list.
    run.disk.files["CLUB.HDR"] = textBlock("\"CITY\",3\r\n");
    if (!c.withClub) run.disk.files.erase("CLUB.HDR");
    // Set only when the row has a marker, so that "no marker" means an absent variable and not an
    // empty one.
    if (c.marker) run.process.environment["VELLUMO_SORT_RUN"] = *c.marker;
    if (c.handoff) run.disk.files["CHAIN.EZ"] = textBlock(*c.handoff + "\r\n");
    run({}, true);
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(c.shown, run.screens.shown);
    EXPECT_EQ(c.err, run.process.err);
    // The marker is gone whether or not it belonged to this process. count() is used because the
    // [] of a map would add the variable while looking for it.
    EXPECT_EQ(0u, run.process.environment.count("VELLUMO_SORT_RUN"));
    EXPECT_FALSE(run.disk.locked);
  }
}

TEST(CommandLine, TheReturnWithNoDatabaseHereSaysHowToMakeOne) {
  // CHAIN.EZ hands back P in both rows, yet the line mentions P only when the marker shows that
  // this process started that run.
  const struct {
    std::optional<std::string> marker;
    std::string err;
  } cases[] = {
      {std::nullopt,
       "vellumo: no database here: vellumo import NAME FIELD:LENGTH... < rows.csv makes one\n"},
      {"4242:open:P",
       "vellumo: no database here: P, which CHAIN.EZ names, is gone; vellumo import NAME "
       "FIELD:LENGTH... < rows.csv makes one\n"},
  };
  for (const auto& c : cases) {
    Session run;
    // Takes away P as well, so the name in CHAIN.EZ, written next, has no database behind it.
    run.disk.files.clear();
    run.disk.files["CHAIN.EZ"] = textBlock("\"P\",-7\r\n");
    if (c.marker) run.process.environment["VELLUMO_SORT_RUN"] = *c.marker;
    run({}, true);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(c.err, run.process.err);
    EXPECT_TRUE(run.screens.shown.empty());
  }
}

// What the screens say (no terminal, a database that cannot be read) is the command's line.
TEST(CommandLine, BrowseSaysWhyItCannotShowTheDatabase) {
  Session noTerminal;
  noTerminal.screens.fails = true;
  noTerminal({"P"}, true);
  EXPECT_EQ(1, noTerminal.status);
  // The command adds the program name and the line end to the text of the error. The name is
  // vellumo even though vellumo-browser is the one running.
  EXPECT_EQ("vellumo: the browser needs a terminal: not one\n", noTerminal.process.err);
  // The hold on the disk must be given back on the way out through the exception too.
  EXPECT_FALSE(noTerminal.disk.locked);
}

// The sort with the dialogue in vellumo-browser: CHAIN.EZ written under the hold, the order
// file made to record none, the marker of the run set, and the module started in this
// process's place with the hold passed on; nothing started, nor written, when the command line
// or the terminal will not do, or the module cannot be found.
TEST(CommandLine, TheSortWithTheDialogueStartsTheModuleWithCHAINEZWritten) {
  // The two texts differ in the last number alone, which is the width that --width chose; without
  // the option it is 80.
  const std::string forward80 = textBlock("\"P\",6,8,80\r\n");
  const std::string forward40 = textBlock("\"P\",6,8,40\r\n");
  // The last four rows fail at different points: the option, the terminal, the module and the
  // database. In each of them CHAIN.EZ must not exist afterwards, which is what an empty `chain`
  // stands for.
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string problem;  // of the terminal
    bool moduleMissing;
    std::string started;
    std::string chain;  // CHAIN.EZ after it, "" for none
    int status;
    std::string err;
  } cases[] = {
      {"80 columns", {"sort", "P"}, "", false, "/usr/bin/vellumo-sort", forward80, -1, ""},
      {"40 columns",
       {"sort", "P", "--width", "40"},
       "",
       false,
       "/usr/bin/vellumo-sort",
       forward40,
       -1,
       ""},
      {"another width", {"sort", "P", "--width", "50"}, "", false, "", "", 2, USAGE},
      {"no terminal",
       {"sort", "P"},
       "standard input is not a terminal",
       false,
       "",
       "",
       1,
       "vellumo: the sort dialogue needs a terminal: standard input is not a terminal\n"},
      {"no module",
       {"sort", "P"},
       "",
       true,
       "",
       "",
       1,
       "vellumo: /usr/bin/vellumo-sort cannot be started: No such file or directory\n"},
      {"no database",
       {"sort", "Q"},
       "",
       false,
       "",
       "",
       1,
       "vellumo: Q.HDR not found: no database Q here (vellumo import makes one)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session run;
    run.disk.files["P.ORD"] = textBlock("vellumo order\r\nnone\r\n");
    run.screens.problem = c.problem;
    // Reported as absent when asked beforehand, so the command can stop before it writes CHAIN.EZ.
    if (c.moduleMissing) run.module.missing = {"/usr/bin/vellumo-sort"};
    std::vector<std::string> eventsAtStart;
    // The events are copied at the moment of the start. The exception that follows unwinds the
    // command, and whatever is released on the way would add events that a really replaced process
    // would not produce.
    run.module.beforeStart = [&] { eventsAtStart = run.disk.events; };
    run(c.arguments, true);
    EXPECT_EQ(c.started, run.started);
    if (c.started.empty()) {
      EXPECT_EQ(c.status, run.status);
    }
    EXPECT_EQ(c.err, run.process.err);
    // contents() gives no value for a file that is not there, so the empty text of the table is
    // turned into that before comparing.
    EXPECT_EQ(c.chain.empty() ? std::nullopt : std::optional<std::string>(c.chain),
              run.disk.contents("CHAIN.EZ"));
    if (c.started.empty()) {
      // A marker left behind by a failed start could make a later return in this process look like
      // the end of a run that never took place.
      EXPECT_EQ(0u, run.process.environment.count("VELLUMO_SORT_RUN"));
      continue;
    }
    // This is the marker that lets the return from the module open P without showing the list.
    EXPECT_EQ("4242:open:P", run.process.environment["VELLUMO_SORT_RUN"]);
    EXPECT_TRUE(run.process.signalsCaught);
    // Held from before the database is read until the module takes the hold over.
    ASSERT_FALSE(eventsAtStart.empty());
    // The lock has to come first so that nobody changes the database between its reading and the
    // sort. Passing the hold on comes last, and no unlock may lie anywhere between, or the files
    // would be free for a moment before the module has them.
    EXPECT_EQ("lock", eventsAtStart.front());
    EXPECT_EQ("keepHoldAcrossExec", eventsAtStart.back());
    EXPECT_EQ(0, std::count(eventsAtStart.begin(), eventsAtStart.end(), "unlock"));
  }
}

TEST(CommandLine, AModuleThatCannotBeStartedIsSaidSoAfterCHAINEZ) {
  Session run;
  // The module is not listed as absent, so the question beforehand finds nothing wrong and the
  // failure comes from the start itself. By then CHAIN.EZ has been written, and the line has to
  // say so, unlike in the "no module" row above.
  run.module.succeed = false;
  run.module.error = ENOEXEC;
  run({"sort", "P"}, true);
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(
      "vellumo: /usr/bin/vellumo-sort cannot be started: Exec format error (CHAIN.EZ is "
      "written)\n",
      run.process.err);
  EXPECT_EQ(textBlock("\"P\",6,8,80\r\n"), run.disk.contents("CHAIN.EZ"));
  // The hold was meant for the module; as the start came back, this process has to release it.
  EXPECT_FALSE(run.disk.locked);
}

// The commands that draw nothing, whole: what they print, their status, that the ones that
// write files catch the stop signals first.
TEST(CommandLine, TheCommandsThatDrawNothingPrintTheirLines) {
  // `writes` says whether the stop signals are caught, and it goes by the command and not by its
  // success: the sort by an unknown field and the import over an existing P both fail, yet have
  // the signals caught already.
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    int status;
    std::string out;
    std::string err;
    bool writes;
  } cases[] = {
      {{"check", "P"}, "", 0, "P: 3 records, index in order\n", "", false},
      {{"list", "P"},
       "",
       0,
       "NAME AGE#\n"
       "ZED    42\n"
       "ANN     7\n"
       "BO     19\n",
       "",
       false},
      {{"export", "P"}, "", 0, "NAME,AGE#\r\nZED,42\r\nANN,7\r\nBO,19\r\n", "", false},
      {{"sort", "P", "AGE#:2", "A"},
       "",
       0,
       "P: 3 records sorted by AGE#:2 ascending; index written\n",
       "",
       true},
      {{"sort", "P", "CITY:2", "A"}, "", 2, "", "vellumo: no field is named \"CITY\"\n", true},
      {{"import", "Q", "CITY:6"},
       "Oslo\r\nBergen\r\n",
       0,
       "fields: CITY:6\n"
       "read as utf-8, values separated by comma\n"
       "a sort of 2 records takes key lengths adding up to at most 990\n"
       "Q: 2 records imported\n",
       "",
       true},
      {{"import", "P", "CITY:6"},
       "Oslo\r\n",
       1,
       "",
       "vellumo: P.HDR exists: P is a database already (--replace overwrites it)\n",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Session run;
    run.process.stdinText = c.input;
    run(c.arguments);
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(c.out, run.process.out);
    EXPECT_EQ(c.err, run.process.err);
    EXPECT_EQ(c.writes, run.process.signalsCaught);
    // Holds for the failing rows as well: a refused import or sort leaves no half-made file
    // behind.
    EXPECT_TRUE(run.disk.asideFiles().empty());
    EXPECT_FALSE(run.disk.locked);
  }
}

TEST(CommandLine, ImportReadsTheRowsFromStandardInputOnly) {
  // The terminal counts as a wrong command line, with status 2 and the usage, because the user
  // left out the redirection. Closed or unreadable input is a failure to do the work, with status
  // 1. A `readError` of 0 means that reading works.
  const struct {
    platform::InputKind input;
    int readError;
    int status;
    std::string err;
  } cases[] = {
      {platform::InputKind::closed, 0, 1,
       "vellumo: standard input is closed: import reads the CSV rows from standard input "
       "(vellumo import NAME ... < rows.csv); nothing written\n"},
      {platform::InputKind::terminal, 0, 2,
       "vellumo: import reads the CSV rows from standard input, not from a terminal\n" + USAGE},
      {platform::InputKind::other, EIO, 1,
       "vellumo: standard input cannot be read (Input/output error): nothing written; import "
       "reads the CSV rows from standard input\n"},
  };
  for (const auto& c : cases) {
    Session run;
    run.process.input = c.input;
    run.process.inputError = c.readError;
    run({"import", "Q", "CITY:6"});
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(c.err, run.process.err);
    EXPECT_EQ("", run.process.out);
    // Q.HDR must not exist: without readable rows no part of the new database may be written.
    EXPECT_FALSE(run.disk.contents("Q.HDR"));
  }
}

// Standard output that cannot be written ends the command with status 1 and its cause; a
// reader that has gone ends it without a word, as a filter ends.
TEST(CommandLine, OutputThatCannotBeWrittenIsNeverDone) {
  // `failWrite` is the number of the write that fails, so the export rows fail after some output
  // has already gone out. The status 128 + 13 is 141, what a shell reports for a program ended by
  // SIGPIPE.
  const struct {
    std::vector<std::string> arguments;
    int error;
    int failWrite;
    int status;
    std::string err;
  } cases[] = {
      {{"export", "P"},
       ENOSPC,
       2,
       1,
       "vellumo: standard output cannot be written: No space left on device\n"},
      {{"list", "P"}, EFBIG, 1, 1, "vellumo: standard output cannot be written: File too large\n"},
      {{"--help"},
       ENOSPC,
       1,
       1,
       "vellumo: standard output cannot be written: No space left on device\n"},
      {{"export", "P"}, EPIPE, 3, 128 + 13, ""},
      {{"check", "P"}, EPIPE, 1, 128 + 13, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Session run;
    run.process.outputError = c.error;
    run.process.failWriteNumber = c.failWrite;
    run(c.arguments);
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(c.err, run.process.err);
  }
}

// Whatever the names hold that would act on the terminal is shown instead.
TEST(CommandLine, LinesShowWhatWouldActOnTheTerminal) {
  Session run;
  // The word is "list" with the terminal's clear-screen sequence inside it. The line must show the
  // escape character as the four characters \x1b, while the search for the nearest command still
  // finds list.
  run({"li\x1b[2Jst"});
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(
      "vellumo: no command and no database here is named \"li\\x1b[2Jst\": the nearest "
      "command is list (vellumo --help lists the commands; vellumo import makes a "
      "database)\n",
      run.process.err);
}

TEST(CommandLine, AWordNearerToADatabaseHereNamesTheDatabase) {
  Session run;
  // A second database beside P, so the nearest name has to be picked from both databases and the
  // commands. Case aside, "peple" is one letter short of PEOPLE, closer than any command, and the
  // line then advises browse rather than a command name.
  run.disk.files["PEOPLE.HDR"] = textBlock("\"NAME\",4\r\n");
  run({"peple"});
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(
      "vellumo: no command and no database here is named \"peple\": the nearest database "
      "here is PEOPLE, which vellumo browse PEOPLE opens (vellumo --help lists the "
      "commands)\n",
      run.process.err);
}

}  // namespace
}  // namespace vellumo::frontend
