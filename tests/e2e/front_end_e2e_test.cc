// The front end as a user drives it from a shell: a database made from CSV, sorted without a
// terminal, checked and exported, and the commands that must refuse, each in a real terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/database_fixture.h"
#include "e2e/dialogue_keys.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"

namespace vellumo::e2e {
namespace {

namespace fs = std::filesystem;

// The one line of ASCII a program wrote, as the window's 80 columns wrapped it: the screen
// comes without the blanks that end a row, so a blank in the last column is put back.
std::string wrappedLine(const std::vector<std::string>& rows) {
  std::string line;
  for (const std::string& row : rows)
    line += row + std::string(SCREEN_COLUMNS - std::min<size_t>(row.size(), SCREEN_COLUMNS), ' ');
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

TEST(FrontEndEndToEnd, ImportSortCheckAndExportGiveTheOrderWorkedOutByHand) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  // Quotes, commas, letters outside ASCII (all in code page 437) and a right-justified number.
  writeFile(dirs.side / "rows.csv",
            "NAME,CITY,SCORE#\r\n"
            "\"M\xC3\xBCller, Anna\",Z\xC3\xBCrich,120\r\n"
            "\xC3\x89mile,\"Paris, \"\"Left Bank\"\"\",7\r\n"
            "Bob,Oslo,42\n"
            "\"Ann \"\"Jr\"\"\",K\xC3\xB6ln,42\r\n"
            "Zo\xC3\xAB,\xC3\x85lesund,1000\r\n");
  std::vector<std::string> rows;
  ASSERT_EQ(0, runCommand(dirs,
                          vellumoLine("import CLUB NAME:14 CITY:18 SCORE#:4 --header < ") +
                              (dirs.side / "rows.csv").string(),
                          &rows))
      << shown(rows);
  EXPECT_EQ(
      (std::vector<std::string>{"fields: NAME:14 CITY:18 SCORE#:4",
                                "read as utf-8, values separated by comma (found in the first row)",
                                "a sort of 5 records takes key lengths adding up to at most 990",
                                "CLUB: 5 records imported"}),
      std::vector<std::string>(rows.begin(), rows.begin() + 4));
  // Fresh from import, the database checks: a script's `import && check` goes on.
  ASSERT_EQ(0, runCommand(dirs, vellumoLine("check CLUB"), &rows)) << shown(rows);
  EXPECT_EQ(
      "CLUB: 5 records, not sorted yet: the index holds no entries (vellumo sort CLUB sorts it)",
      wrappedLine(rows));
  // Records of 36 + 1 bytes in code page 437 (u 0x81, E 0x90, o 0x94, e 0x89, A 0x8F).
  std::string data = std::string("M\x81ller, Anna  Z\x81rich             120 ") +
                     "\x90mile         Paris, \"Left Bank\"   7 " +
                     "Bob           Oslo                42 " +
                     "Ann \"Jr\"      K\x94ln                42 " +
                     "Zo\x89           \x8Flesund           1000 " + "\\" + std::string(36, ' ');
  data.resize(256, '\0');
  EXPECT_EQ(data, readFile(dirs.db / "CLUB.DTA"));

  ASSERT_EQ(0, runCommand(dirs, vellumoLine("sort CLUB SCORE#:4 NAME:5 D"), &rows)) << shown(rows);
  EXPECT_EQ("CLUB: 5 records sorted by SCORE#:4, NAME:5 descending; index written", rows[0]);
  // Built in the front end's own process: no CHAIN.EZ is written.
  EXPECT_FALSE(fs::exists(dirs.db / "CHAIN.EZ"));
  ASSERT_EQ(0, runCommand(dirs, vellumoLine("check CLUB"), &rows)) << shown(rows);
  EXPECT_EQ("CLUB: 5 records, index in order", rows[0]);

  // Ascending by the right-justified score ("   7" < "  42" < " 120" < "1000"), the two 42s
  // by the first five characters of the name ("Ann \"" < "Bob  "); descending is the exact
  // reverse.
  const std::string exported =
      "NAME,CITY,SCORE#\r\n"
      "Zo\xC3\xAB,\xC3\x85lesund,1000\r\n"
      "\"M\xC3\xBCller, Anna\",Z\xC3\xBCrich,120\r\n"
      "Bob,Oslo,42\r\n"
      "\"Ann \"\"Jr\"\"\",K\xC3\xB6ln,42\r\n"
      "\xC3\x89mile,\"Paris, \"\"Left Bank\"\"\",7\r\n";
  ASSERT_EQ(0, runCommand(dirs, vellumoLine("export CLUB > ") + (dirs.side / "out.csv").string()));
  EXPECT_EQ(exported, readFile(dirs.side / "out.csv"));

  // Imported again, the export gives the same records in index order, byte for byte.
  ASSERT_EQ(0, runCommand(dirs, vellumoLine("import COPY NAME:14 CITY:18 SCORE#:4 --header < ") +
                                    (dirs.side / "out.csv").string()));
  std::string copy;
  for (const int r : {5, 1, 3, 4, 2}) copy += data.substr(static_cast<size_t>(r - 1) * 37, 37);
  copy += "\\" + std::string(36, ' ');
  copy.resize(256, '\0');
  EXPECT_EQ(copy, readFile(dirs.db / "COPY.DTA"));
  EXPECT_EQ(readFile(dirs.db / "CLUB.HDR"), readFile(dirs.db / "COPY.HDR"));
  // The order sorted by, recorded beside the index it made.
  EXPECT_EQ(fakes::modelOrderFile("SCORE#:4 NAME:5 D", readFile(dirs.db / "CLUB.INX").value_or("")),
            readFile(dirs.db / "CLUB.ORD"));
  EXPECT_EQ((std::vector<std::string>{"CLUB.DTA", "CLUB.HDR", "CLUB.INX", "CLUB.ORD", "COPY.DTA",
                                      "COPY.HDR", "COPY.INX"}),
            directoryNames(dirs.db));
}

// The first word is a command or a database here; anything else is refused as a command
// line vellumo does not take, naming the nearest command. `browse` opens any database, one
// named like a command too.
TEST(FrontEndEndToEnd, AFirstWordIsACommandOrADatabaseHere) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  peopleDatabase(3).writeTo(dirs.db);
  TestDatabase list{"LIST", {{"ITEM", 5}}, {"pen  ", "ink  "}};
  list.writeTo(dirs.db);
  const std::vector<std::string> before = directoryNames(dirs.db);
  const fs::path out = dirs.side / "out";
  const fs::path err = dirs.side / "err";
  const struct {
    const char* arguments;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"lisst", 2, "",
       "vellumo: no command and no database here is named \"lisst\": the nearest command is "
       "list (vellumo --help lists the commands; vellumo import makes a database)\n"},
      {"chekc PEOPLE", 2, "",
       "vellumo: no command and no database here is named \"chekc\": the nearest command is "
       "check (vellumo --help lists the commands; vellumo import makes a database)\n"},
      {"rows.csv", 2, "",
       "vellumo: no command and no database here is named \"rows.csv\": the nearest command is "
       "browse (vellumo --help lists the commands; vellumo import makes a database)\n"},
      {"peple", 2, "",
       "vellumo: no command and no database here is named \"peple\": the nearest database here "
       "is PEOPLE, which vellumo browse PEOPLE opens (vellumo --help lists the commands)\n"},
      {"browse NONE", 1, "",
       "vellumo: NONE.HDR not found: no database NONE here (vellumo import makes one)\n"},
      {"list list", 0, "ITEM\npen\nink\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(c.status, runCommand(dirs, vellumoLine(c.arguments) + " > " + out.string() + " 2> " +
                                             err.string()));
    EXPECT_EQ(c.out, readFile(out));
    EXPECT_EQ(c.err, readFile(err));
  }
  // Named on the status line as its header is named on disk.
  TmuxSession session(dirs.db, vellumoLine("browse list"), dirs.side / "status");
  ASSERT_TRUE(session.waitForText("LIST: 2 records")) << shown(session.screen());
  session.type("q");
  EXPECT_EQ(0, session.waitForExit());
  EXPECT_EQ(before, directoryNames(dirs.db));
}

// The bytes of every file in `directory`, by name.
std::vector<std::pair<std::string, std::string>> directoryFiles(const fs::path& directory) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : directoryNames(directory))
    files.emplace_back(name, readFile(directory / name).value_or(""));
  return files;
}

// What import says, on standard output before it writes and on standard error, and its exit
// status, for inputs and command lines as users give them: each line leads to a command that
// works. A database CLUB stands beside; an import that does not exit 0 changes no file.
TEST(FrontEndEndToEnd, ImportMessagesSayWhatWasTakenAndWhatStandsInTheWay) {
  SKIP_WITHOUT_TMUX();
  std::string fortyThree;
  for (int i = 1; i <= 43; ++i) fortyThree += " F" + std::to_string(i) + ":1";
  const std::string read = "read as utf-8, values separated by comma (found in the first row)\n";
  const std::string nothingWritten =
      "vellumo: 1 fault, nothing written (lines counted from 1 at the top of the input)\n";
  const struct {
    const char* what;
    std::string arguments;
    std::string csv;
    std::string out;
    std::string err;
    int status = 1;
  } cases[] = {
      {"fields given, a value longer than its field", "NEW NAME:5 AGE#:2", "Ann,7\r\nBeatrix,8\r\n",
       "fields: NAME:5 AGE#:2\n" + read,
       "vellumo: line 2, field NAME: the value has 7 characters; the field holds 5\n" +
           nothingWritten},
      {"a character without a code, and a value too long, at once", "NEW NAME:5 CITY:5 --header",
       "NAME,CITY\r\nAnn,Oslo\r\nBo,\xE2\x82\xAC\r\nBeatrix,Roma\r\n",
       "fields: NAME:5 CITY:5\n" + read,
       "vellumo: the character \"\xE2\x82\xAC\" (U+20AC) has no code in code page 437: 1 time, "
       "first at line 3, field CITY, and it has no near form: change it in the file, or leave its "
       "column out (FIELD:LENGTH=COLUMN)\n"
       "vellumo: line 4, field NAME: the value has 7 characters; the field holds 5\n"
       "vellumo: 2 faults, nothing written (lines counted from the top of the input: the header "
       "row is line 1)\n"},
      {"rows of one count and cause, one line", "NEW NAME:5 AGE#:2", "Ann\r\nBo\r\nCy\r\n",
       "fields: NAME:5 AGE#:2\nread as utf-8, values separated by comma\n",
       "vellumo: lines 1-3 (3 lines) have 1 value; the fields take 2 (delimiter: comma; "
       "--delimiter gives another)\n"
       "vellumo: 3 faults, nothing written (lines counted from 1 at the top of the input)\n"},
      {"fields chosen by =COLUMN: the rows need only the columns taken", "NEW CODES:5=1 TZ:16=3",
       "AD\t+4230+00131\tEurope/Andorra\nAQ\t-6617+11031\tAntarctica/Casey\tCasey\n",
       "fields: CODES:5=1 TZ:16=3\n"
       "read as utf-8, values separated by tab (found in the first row)\n"
       "a sort of 2 records takes key lengths adding up to at most 990\n"
       "NEW: 2 records imported\n",
       "", 0},
      {"a row without a column taken names --fill", "NEW A:3=1 B:3=3", "a,b,c\nd,e\n",
       "fields: A:3=1 B:3=3\n" + read,
       "vellumo: line 2 has 2 values; field B takes column 3: --fill takes such rows, the missing "
       "values empty\n" +
           nothingWritten},
      {"--fill takes it and says how many rows it filled", "NEW A:3=1 B:3=3 --fill", "a,b,c\nd,e\n",
       "fields: A:3=1 B:3=3\n" + read +
           "1 row (the first at line 2) had fewer values than the fields take: the missing values "
           "are empty (--fill)\n"
           "a sort of 2 records takes key lengths adding up to at most 990\n"
           "NEW: 2 records imported\n",
       "", 0},
      {"comment lines read without --comment name it", "NEW CODE:2 TZ:16=3 --delimiter tab",
       "# tzdb\n#codes\tcoordinates\tTZ\nAD\t+4230+00131\tEurope/Andorra\n",
       "fields: CODE:2 TZ:16=3\nread as utf-8, values separated by tab\n",
       "vellumo: line 1 has 1 value; field TZ takes column 3: a line that begins with # is skipped "
       "with --comment '#'\n"
       "vellumo: line 2, field CODE: the value has 6 characters; the field holds 2\n"
       "vellumo: 2 faults, nothing written (lines counted from 1 at the top of the input)\n"},
      {"comment lines skipped and counted", "NEW CODE:2 TZ:16=3 --comment '#'",
       "# tzdb\n#codes\tcoordinates\tTZ\nAD\t+4230+00131\tEurope/Andorra\n",
       "fields: CODE:2 TZ:16=3\n"
       "read as utf-8, values separated by tab (found in the first row); 2 comment lines "
       "(beginning with #) skipped\n"
       "a sort of 1 record takes key lengths adding up to at most 990\n"
       "NEW: 1 record imported\n",
       "", 0},
      {"a column of numbers with leading zeros is found as text", "NEW --header",
       "ID\r\n007\r\n8\r\n10\r\n",
       "fields: ID:3\nread as utf-8, values separated by comma\n"
       "a sort of 3 records takes key lengths adding up to at most 990\n"
       "NEW: 3 records imported\n",
       "", 0},
      {"# given on it keeps them, with a warning", "NEW ID#:3 --header", "ID\r\n007\r\n8\r\n",
       "fields: ID#:3\nread as utf-8, values separated by comma\n"
       "a sort of 2 records takes key lengths adding up to at most 990\n"
       "NEW: 2 records imported\n",
       "vellumo: field ID#: values such as \"007\" (line 2) keep their leading zeros and do not "
       "sort by size: such a value comes after every number of fewer digits (without the # the "
       "field holds them as text)\n",
       0},
      {"fields found after a fault: computed from every row read", "NEW",
       "a\tb\nAAAAAAAAAA\tb\tc\nccc\tdd\n",
       "fields: F1:10 F2:2 F3:1\nread as utf-8, values separated by tab (found in the first row)\n",
       "vellumo: line 2 has 3 values; line 1 has 2: --fill takes every row, a field for each value "
       "of the longest and the missing values empty\n" +
           nothingWritten},
      {"which --fill then takes", "NEW --fill", "a\tb\nAAAAAAAAAA\tb\tc\nccc\tdd\n",
       "fields: F1:10 F2:2 F3:1\nread as utf-8, values separated by tab (found in the first row)\n"
       "2 rows (the first at line 1) had fewer values than the fields take: the missing values "
       "are empty (--fill)\n"
       "a sort of 3 records takes key lengths adding up to at most 990\n"
       "NEW: 3 records imported\n",
       "", 0},
      {"a column named without --header: no fields shown", "NEW A:3=Town", "Town\r\nOslo\r\n", "",
       "vellumo: field A:3=Town names its column, which takes --header (or give the column's "
       "number)\n" +
           nothingWritten},
      {"fields given, imported", "NEW NAME:5 AGE#:2", "Ann,7\r\nBo,8\r\n",
       "fields: NAME:5 AGE#:2\n" + read +
           "a sort of 2 records takes key lengths adding up to at most 990\n"
           "NEW: 2 records imported\n",
       "", 0},
      {"a bad length", "NEW NAME:0", "Ann\r\n", "",
       "vellumo: field 1 \"NAME:0\": the length is a whole number from 1 to 32767\n", 2},
      {"a name the header cannot hold", "NEW 'NA\"ME:3'", "Ann\r\n", "",
       "vellumo: field 1 \"NA\"ME:3\": the header cannot hold a name with a quotation mark or a "
       "control character\n",
       2},
      {"more than 42 fields", "NEW" + fortyThree, "", "",
       "vellumo: 43 fields given; a database holds at most 42 (FIELD:LENGTH=COLUMN chooses the "
       "columns to take)\n",
       2},
      {"a name that cannot name a database", "rows.csv NAME:5", "Ann\r\n", "",
       "vellumo: \"rows.csv\" cannot name a database: 1 to 8 characters, without a point, slash, "
       "colon, quotation mark, comma or control character\n",
       2},
      {"an existing database named in another case", "club NAME:5", "Ann\r\n", "",
       "vellumo: CLUB.HDR exists: club is a database already (--replace overwrites it)\n"},
      {"an existing database", "CLUB NAME:5", "Ann\r\n", "",
       "vellumo: CLUB.HDR exists: CLUB is a database already (--replace overwrites it)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunDirectories dirs;
    TestDatabase club{"CLUB", {{"NAME", 5}}, {"Ann  ", "Bo   "}};
    club.writeTo(dirs.db);
    const auto before = directoryFiles(dirs.db);
    writeFile(dirs.side / "rows.csv", c.csv);
    EXPECT_EQ(c.status, runCommand(dirs, vellumoLine("import " + c.arguments + " < ") +
                                             (dirs.side / "rows.csv").string() + " > " +
                                             (dirs.side / "out").string() + " 2> " +
                                             (dirs.side / "err").string()));
    EXPECT_EQ(c.out, readFile(dirs.side / "out"));
    EXPECT_EQ(c.err, readFile(dirs.side / "err"));
    if (c.status != 0) {
      EXPECT_EQ(before, directoryFiles(dirs.db));
    }
  }
}

// A write past the file-size limit is a full disk to the commands that write, not the end of
// the process: their line says so, the status is 1 and no aside file is left; import leaves
// no file, sort the index as it was.
TEST(FrontEndEndToEnd, AFileSizeLimitIsAFullDiskAndLeavesNoAsideFile) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  // A data file of 38,019 bytes and an index of 16,008, both past a limit of 10 KiB.
  std::string csv;
  for (int i = 0; i < 2000; ++i)
    csv += "N" + std::to_string(i) + ",C" + std::to_string(i % 7) + "\r\n";
  writeFile(dirs.side / "rows.csv", csv);
  const std::string import =
      vellumoLine("import CLUB NAME:10 CITY:8 < ") + (dirs.side / "rows.csv").string();
  std::vector<std::string> rows;
  EXPECT_EQ(1, runCommand(dirs, "(ulimit -f 10; " + import + " > /dev/null)", &rows))
      << shown(rows);
  EXPECT_EQ("vellumo: CLUB.DTA cannot be written: the disk is full; nothing was changed", rows[0])
      << shown(rows);
  EXPECT_EQ(std::vector<std::string>{}, directoryNames(dirs.db));

  ASSERT_EQ(0, runCommand(dirs, import, &rows)) << shown(rows);
  const std::optional<std::string> index = readFile(dirs.db / "CLUB.INX");
  EXPECT_EQ(1, runCommand(dirs, "(ulimit -f 10; " + vellumoLine("sort CLUB CITY:8 A") + ")", &rows))
      << shown(rows);
  EXPECT_EQ("vellumo: CLUB.INX cannot be written: the disk is full; nothing was changed", rows[0])
      << shown(rows);
  EXPECT_EQ((std::vector<std::string>{"CLUB.DTA", "CLUB.HDR", "CLUB.INX"}),
            directoryNames(dirs.db));
  EXPECT_EQ(index, readFile(dirs.db / "CLUB.INX"));
}

TEST(FrontEndEndToEnd, TheBrowserAfterTheDialogueFitsAWindowOf80By24) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  // 30 records in three cities; the names fall as the record numbers rise, so that only the
  // city orders the index and the record number orders each city.
  static const char* const cities[] = {"Oslo", "Bergen", "Alta"};
  TestDatabase club{"CLUB", {{"NAME", 10}, {"CITY", 8}, {"AGE#", 3}}, {}};
  for (int i = 0; i < 30; ++i) {
    std::string name = std::string("Member ") + static_cast<char>('Z' - i);
    std::string city = cities[i % 3];
    std::string age = std::to_string(10 + i);
    club.records.push_back(name + std::string(10 - name.size(), ' ') + city +
                           std::string(8 - city.size(), ' ') + " " + age);
  }
  club.writeTo(dirs.db);
  TmuxSession session(dirs.db, vellumoLine("sort CLUB"), dirs.side / "status", 80, 24);
  // The module asks on the window's last row.
  ASSERT_NO_FATAL_FAILURE(answerSteps(session, {{"SORT FIELD # 1:____________", "CITY"},
                                                {" 8:LENGTH?__", "8"},
                                                {"SORT FIELD # 2:____________", ""},
                                                {"Ascending or Descending(A or D):_", "A"}}));

  // Control comes back to the main module's browser: rows 2 to 25 of its screen on the
  // window's 24. Alta (records 3, 6, ... 30), then Bergen (2, 5, ...), then Oslo (1, 4, ...):
  // the first 20 of them, the cursor on the first. The dialogue's answers are not written back:
  // the order is worked out from the index.
  std::vector<std::string> expected = {
      "CLUB: 30 records, 30 in the index; worked out: CITY:8 ascending; index checks",
      "       NAME       CITY     AGE#"};
  std::vector<int> byCity;
  for (int first : {3, 2, 1})
    for (int r = first; r <= 30; r += 3) byCity.push_back(r);
  for (size_t k = 0; k < 20; ++k) {
    const int record = byCity[k];
    const std::string& text = club.records[static_cast<size_t>(record - 1)];
    std::string number = std::to_string(record);
    number.insert(0, 4 - number.size(), ' ');
    expected.push_back((k == 0 ? "\u25BA" : " ") + number + "  " + text.substr(0, 10) + " " +
                       text.substr(10, 8) + "  " + text.substr(18, 3));
  }
  expected.push_back("");
  expected.push_back(
      "Enter edit  a add  d delete  / find  n next  g go to  s sort  ? keys  q quit");
  EXPECT_TRUE(session.waitForScreen(expected)) << shown(session.screenWithHistory());
  EXPECT_FALSE(session.alternateOn());
  EXPECT_EQ(returnedHandoffBytes("CLUB", 21), readFile(dirs.db / "CHAIN.EZ"));
  // q leaves a blank window, the shell's line at its top.
  session.type("q");
  ASSERT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
  EXPECT_EQ(std::vector<std::string>(24, ""), session.screen());
  EXPECT_FALSE(session.alternateOn());
}

TEST(FrontEndEndToEnd, TheDialogueIsRefusedWithoutAUsableTerminalBeforeCHAINEZ) {
  SKIP_WITHOUT_TMUX();
  const struct {
    const char* what;
    std::string line;
    std::string message;
  } cases[] = {
      {"dumb terminal", "TERM=dumb " + vellumoLine("sort PEOPLE"),
       "vellumo: the sort dialogue needs a terminal: cannot use the terminal type \"dumb\": it "
       "cannot move the cursor; set TERM to your terminal's type (for example xterm)"},
      {"input not a terminal", vellumoLine("sort PEOPLE < /dev/null"),
       "vellumo: the sort dialogue needs a terminal: standard input and output must be a "
       "terminal"},
      {"the browser, input not a terminal", vellumoLine("PEOPLE < /dev/null"),
       "vellumo: the browser needs a terminal: standard input and output must be a terminal"},
      // A database that is not here is said so first, terminal or not.
      {"the browser, no such database", "TERM=dumb " + vellumoLine("browse NONE"),
       "vellumo: NONE.HDR not found: no database NONE here (vellumo import makes one)"},
      {"the browser, dumb terminal", "TERM=dumb " + vellumoLine("PEOPLE"),
       "vellumo: the browser needs a terminal: cannot use the terminal type \"dumb\": it cannot "
       "move the cursor; set TERM to your terminal's type (for example xterm)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunDirectories dirs;
    peopleDatabase(3).writeTo(dirs.db);
    const std::vector<std::string> before = directoryNames(dirs.db);
    std::vector<std::string> rows;
    EXPECT_EQ(1, runCommand(dirs, c.line, &rows));
    EXPECT_EQ(c.message, wrappedLine(rows)) << shown(rows);
    EXPECT_EQ(before, directoryNames(dirs.db));
  }
}

// The dialogue's sort runs the vellumo-sort that stands beside the path the front end was
// started through (a symbolic link, beside one to its half that draws, as a tree of links has
// them), else the one beside its program file, with no arguments, in the database directory,
// once CHAIN.EZ is written; with neither, nothing is written and the line names the file looked
// for.
TEST(FrontEndEndToEnd, TheDialogueStartsTheModuleBesideTheFrontEnd) {
  SKIP_WITHOUT_TMUX();
  enum class Module { besideLink, besideFile, none };
  for (const Module where : {Module::besideLink, Module::besideFile, Module::none}) {
    SCOPED_TRACE(static_cast<int>(where));
    RunDirectories dirs;
    peopleDatabase(3).writeTo(dirs.db);
    const fs::path programs = dirs.side / "programs";
    const fs::path link = dirs.side / "bin";
    fs::create_directory(programs);
    fs::create_directory(link);
    for (const auto& [program, name] :
         {std::pair{mainModule(), "vellumo"}, std::pair{browserProgram(), "vellumo-browser"}}) {
      fs::copy_file(program, programs / name);
      fs::create_symlink(programs / name, link / name);
    }
    // A stand-in module that says where it stands, what it was started with and what it found.
    for (const fs::path& directory : {link, programs}) {
      if ((where == Module::besideLink) != (directory == link) || where == Module::none) continue;
      writeFile(directory / "vellumo-sort",
                "#!/bin/sh\necho \"" + directory.filename().string() +
                    ": $# arguments in $(pwd)\" > '" + (dirs.side / "started").string() +
                    "'\ncp CHAIN.EZ '" + (dirs.side / "chain").string() + "'\n");
      fs::permissions(directory / "vellumo-sort", fs::perms::owner_all);
    }
    std::vector<std::string> rows;
    const int status = runCommand(dirs, (link / "vellumo").string() + " sort PEOPLE", &rows);
    if (where != Module::none) {
      EXPECT_EQ(0, status) << shown(rows);
      EXPECT_EQ(std::string(where == Module::besideLink ? "bin" : "programs") +
                    ": 0 arguments in " + fs::canonical(dirs.db).string() + "\n",
                readFile(dirs.side / "started"));
      // Records of 20 + 15 + 3 + 5 bytes; index records of two bytes a field and four digits.
      EXPECT_EQ(handoffBytes("PEOPLE", 43, 12, 80), readFile(dirs.side / "chain"));
    } else {
      EXPECT_EQ(1, status);
      EXPECT_EQ("vellumo: " + (fs::canonical(programs) / "vellumo-sort").string() +
                    " cannot be started: No such file or directory",
                wrappedLine(rows))
          << shown(rows);
      EXPECT_FALSE(fs::exists(dirs.db / "CHAIN.EZ"));
    }
  }
}

TEST(FrontEndEndToEnd, HelpAndVersionGoToStandardOutputAndTouchNothing) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  peopleDatabase(3).writeTo(dirs.db);
  const std::vector<std::string> before = directoryNames(dirs.db);
  const fs::path out = dirs.side / "out";
  const fs::path err = dirs.side / "err";
  const auto redirected = [&](const std::string& arguments) {
    return vellumoLine(arguments) + " > " + out.string() + " 2> " + err.string();
  };
  EXPECT_EQ(0, runCommand(dirs, redirected("--help")));
  EXPECT_EQ(0u, readFile(out).value_or("").find("vellumo: the databases of the current directory"));
  EXPECT_NE(std::string::npos, readFile(out).value_or("").find("Exit status:"));
  EXPECT_EQ("", readFile(err));
  EXPECT_EQ(0, runCommand(dirs, redirected("--version")));
  EXPECT_EQ("vellumo 1.0.0\n", readFile(out));
  // An argument beginning with '-' where a database name stands is an option, never a name.
  for (const char* arguments :
       {"--bogus", "check", "list PEOPLE EXTRA", "import", "sort", "import --header PEOPLE A:1",
        "sort --width 40 PEOPLE", "PEOPLE --width 132", "-h", "-", "-help", "sort -x", "check -h",
        "export -", "import -h NAME:4", "import X --comment ab", "import X --comment '\"'",
        "import X --comment ';' --delimiter ';'"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(2, runCommand(dirs, redirected(arguments)));
    EXPECT_EQ("", readFile(out));
    EXPECT_NE(std::string::npos, readFile(err).value_or("").find("usage: vellumo import NAME"));
  }
  EXPECT_EQ(before, directoryNames(dirs.db));
}

}  // namespace
}  // namespace vellumo::e2e
