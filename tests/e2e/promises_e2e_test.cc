// The front end's promises as a hostile user tests them, through the programs in a real
// terminal: a name the hand-off cannot carry, output that cannot be written, names and values
// that would act on the terminal. Each case is written out with the lines and files expected.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/database_fixture.h"
#include "e2e/held_processes.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"

namespace vellumo::e2e {
namespace {

namespace fs = std::filesystem;

// `count` rows "N<i>,C<i mod 7>".
std::string rowsCsv(int count) {
  std::string csv;
  for (int i = 1; i <= count; ++i)
    csv += "N" + std::to_string(i) + ",C" + std::to_string(i % 7) + "\r\n";
  return csv;
}

TEST(PromisesEndToEnd, NamesTheHandOffCannotCarryAreRefusedBeforeAnythingIsWritten) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  writeFile(dirs.side / "a.csv", "zz,9\r\nyy,8\r\n");
  writeFile(dirs.side / "b.csv", "bb,2\r\n");
  std::vector<std::string> rows;
  ASSERT_EQ(0, runCommand(dirs, vellumoLine("import A A:5 B:3 < '" +
                                            (dirs.side / "a.csv").string() + "'")));
  ASSERT_EQ(0, runCommand(dirs, vellumoLine("sort A B:3 A"), &rows)) << shown(rows);
  const std::optional<std::string> index = readFile(dirs.db / "A.INX");
  const std::string refusal =
      "cannot name a database: 1 to 8 characters, without a point, slash, colon, quotation "
      "mark, comma or control character";
  const struct {
    const char* name;  // as the shell passes it, in single quotes
    const char* shown;
  } cases[] = {
      {"A\",,8,80", "\"A\",,8,80\""},
      {"A\"B", "\"A\"B\""},
      {"A,B", "\"A,B\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("'") + c.name + "'";
    for (const std::string& command :
         {"import " + name + " A:5 B:3 < '" + (dirs.side / "b.csv").string() + "'",
          "sort " + name + " B:3 A", "sort " + name, "check " + name, "list " + name,
          "export " + name, "browse " + name}) {
      // The dialogue's form and the browser keep the terminal on standard input and output.
      const bool draws = command == "sort " + name || command.starts_with("browse");
      // Every command refuses it as a command line it does not take.
      EXPECT_EQ(2, runCommand(dirs, vellumoLine(command) + (draws ? "" : " > /dev/null") + " 2> '" +
                                        (dirs.side / "out").string() + "'"))
          << command;
      EXPECT_EQ(std::string("vellumo: ") + c.shown + " " + refusal + "\n",
                readFile(dirs.side / "out"))
          << command;
    }
    EXPECT_EQ(index, readFile(dirs.db / "A.INX"));
  }
  EXPECT_EQ((std::vector<std::string>{"A.DTA", "A.HDR", "A.INX", "A.ORD"}), [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dirs.db))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }());
}

// A directory in place of the data file: the replacement is refused before any of the three
// files is renamed, and the line says why.
TEST(PromisesEndToEnd, AReplacementThatCannotBeCompletedRenamesNothing) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  writeFile(dirs.side / "a.csv", "a,1\r\n");
  writeFile(dirs.side / "b.csv", "bb,22\r\n");
  ASSERT_EQ(0, runCommand(dirs, vellumoLine("import P A:3 B:2 < '" +
                                            (dirs.side / "a.csv").string() + "'")));
  const std::optional<std::string> header = readFile(dirs.db / "P.HDR");
  const std::optional<std::string> index = readFile(dirs.db / "P.INX");
  fs::remove(dirs.db / "P.DTA");
  fs::create_directory(dirs.db / "P.DTA");
  EXPECT_EQ(1, runCommand(dirs, vellumoLine("import P A:3 B:2 --replace < '" +
                                            (dirs.side / "b.csv").string() + "' > /dev/null 2> '" +
                                            (dirs.side / "out").string() + "'")));
  EXPECT_EQ(
      "vellumo: P.DTA cannot be replaced: it is no file (a directory, a FIFO or a device); "
      "nothing is written\n",
      readFile(dirs.side / "out"));
  EXPECT_EQ(header, readFile(dirs.db / "P.HDR"));
  EXPECT_EQ(index, readFile(dirs.db / "P.INX"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dirs.db))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"P.DTA", "P.HDR", "P.INX"}), names);
}

// Export and list to a full disk, to /dev/full and past the file-size limit: status 1 and one
// line naming the cause, whatever the size; a reader that goes away ends them quietly.
TEST(PromisesEndToEnd, OutputThatCannotBeWrittenIsNeverReportedAsDone) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  for (const auto& [name, count] : {std::pair<const char*, int>{"SMALL", 3}, {"LARGE", 400}}) {
    writeFile(dirs.side / "rows.csv", rowsCsv(count));
    ASSERT_EQ(0,
              runCommand(dirs, vellumoLine(std::string("import ") + name + " NAME:10 CITY:8 < '" +
                                           (dirs.side / "rows.csv").string() + "'")));
    ASSERT_EQ(0, runCommand(dirs, vellumoLine(std::string("sort ") + name + " CITY:8 A")));
  }
  const std::string noRoom = "vellumo: standard output cannot be written: No space left on device";
  const std::string tooLarge = "vellumo: standard output cannot be written: File too large";
  const std::string errors = " 2>'" + (dirs.side / "errors").string() + "'";
  const struct {
    std::string line;
    int status;
    std::string error;  // all that standard error holds
  } cases[] = {
      {vellumoLine("export SMALL > /dev/full") + errors, 1, noRoom + "\n"},
      {vellumoLine("export LARGE > /dev/full") + errors, 1, noRoom + "\n"},
      {vellumoLine("list SMALL > /dev/full") + errors, 1, noRoom + "\n"},
      {vellumoLine("list LARGE > /dev/full") + errors, 1, noRoom + "\n"},
      {vellumoLine("check SMALL > /dev/full") + errors, 1, noRoom + "\n"},
      {vellumoLine("--help > /dev/full") + errors, 1, noRoom + "\n"},
      // 1 KiB: the 400 rows take about 6 KiB.
      {"(ulimit -f 1; " + vellumoLine("export LARGE > out") + errors + ")", 1, tooLarge + "\n"},
      {"(ulimit -f 1; " + vellumoLine("list LARGE > out") + errors + ")", 1, tooLarge + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    fs::remove(dirs.side / "errors");
    std::vector<std::string> rows;
    EXPECT_EQ(c.status, runCommand(dirs, "bash -c \"" + c.line + "\"", &rows)) << shown(rows);
    EXPECT_EQ(c.error, readFile(dirs.side / "errors").value_or("<none>"));
  }
  // A reader that has gone before the first write (the pipe's reading end closed before the
  // command starts, so no timing decides it): the command ends as a filter does, by SIGPIPE,
  // without a word.
  for (const char* command : {"export", "list"}) {
    SCOPED_TRACE(command);
    int out[2];
    ASSERT_EQ(0, ::pipe(out));
    ::close(out[0]);
    const Started started =
        start(dirs.db, dirs.side, {mainModule(), command, "LARGE"}, std::nullopt, out[1]);
    ::close(out[1]);
    const Outcome outcome = finish(started);
    EXPECT_EQ(128 + SIGPIPE, outcome.status);
    EXPECT_EQ("", outcome.err);
  }
}

// Names and values that would act on the terminal are shown as codes in every line of the
// front end; the module's own screens are not its business.
TEST(PromisesEndToEnd, ControlAndFormatCharactersAreShownNotSent) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  writeFile(dirs.db / "CHAIN.EZ", "\"P\x1b]0;owned\x07\",-21\r\n\x1a");
  writeFile(dirs.side / "rlo.csv",
            "ab\xE2\x80\xAE"
            "cd,1\r\n");
  const std::string out = " > '" + (dirs.side / "out").string() + "' 2>&1";
  const struct {
    std::string line;
    int status;
    std::string shown;  // the first line of the output
  } cases[] = {
      // The browser on the database of a CHAIN.EZ whose name holds ESC and BEL.
      {vellumoLine("") + out, 1,
       "vellumo: \"P\\x1b]0;owned\\x07\" cannot name a database: 1 to 8 characters, without a "
       "point, slash, colon, quotation mark, comma or control character"},
      {vellumoLine("import $'X\\x1b[2J' A:3 < /dev/null") + out, 2,
       "vellumo: \"X\\x1b[2J\" cannot name a database: 1 to 8 characters, without a point, "
       "slash, colon, quotation mark, comma or control character"},
      {vellumoLine("$'X\\x1b[2J'") + out, 2,
       "vellumo: no command and no database here is named \"X\\x1b[2J\": the nearest command "
       "is sort (vellumo --help lists the commands; vellumo import makes a database)"},
      {vellumoLine("import $'R\\xe2\\x80\\xae' A:2 < '" + (dirs.side / "rlo.csv").string() + "'") +
           out,
       1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.status, runCommand(dirs, "bash -c \"" + c.line + "\""));
    const std::string output = readFile(dirs.side / "out").value_or("");
    for (char ch : output)
      EXPECT_FALSE((static_cast<unsigned char>(ch) < 32 && ch != '\n') || ch == 127)
          << "a raw control character in: " << output;
    EXPECT_EQ(std::string::npos, output.find("\xE2\x80\xAE")) << output;
    if (!c.shown.empty()) {
      EXPECT_EQ(c.shown, output.substr(0, output.find('\n')));
    }
  }
}

}  // namespace
}  // namespace vellumo::e2e
