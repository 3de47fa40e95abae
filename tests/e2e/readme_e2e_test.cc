// The README's own commands, run as a user runs them: its blocks taken from README.md as they
// stand and typed into a shell in a fresh directory, the programs on PATH (the build's, or an
// installation's with VELLUMO_BIN_DIR). What the files and the screen then hold is written out
// here or comes from the tests' own model of the files and of the sort, so a README whose
// commands no longer do what it says fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/database_fixture.h"
#include "e2e/dialogue_keys.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"

namespace vellumo::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path SOURCE_DIR = fs::path(VELLUMO_EXAMPLES_DIR).parent_path();

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    result.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return result;
}

// The code blocks of the README's section `heading` ("## Quick start"), in order: fenced ones
// without their fences, indented ones without their four blanks; each line ended by '\n'.
std::vector<std::string> codeBlocks(const std::string& heading) {
  const std::vector<std::string> readme = lines(readFile(SOURCE_DIR / "README.md").value_or(""));
  std::vector<std::string> blocks;
  enum { NONE, FENCED, INDENTED } in = NONE;
  bool inSection = false;
  std::string previous;
  for (const std::string& line : readme) {
    const bool fence = line.starts_with("```");
    if (in == FENCED && fence) {
      in = NONE;
    } else if (in == FENCED) {
      if (inSection) blocks.back() += line + "\n";
    } else if (fence) {
      in = FENCED;
      if (inSection) blocks.emplace_back();
    } else if (line.starts_with("## ")) {
      in = NONE;
      inSection = line == heading;
    } else if (inSection && line.starts_with("    ") && (in == INDENTED || previous.empty())) {
      if (in != INDENTED) blocks.emplace_back();
      in = INDENTED;
      blocks.back() += line.substr(4) + "\n";
    } else if (!line.empty()) {
      in = NONE;
    }
    previous = line;
  }
  return blocks;
}

// The one block of `heading` that holds `marker`; fails the test when there is not exactly one.
std::string blockHolding(const std::string& heading, const std::string& marker) {
  std::vector<std::string> found;
  for (const std::string& block : codeBlocks(heading))
    if (block.find(marker) != std::string::npos) found.push_back(block);
  EXPECT_EQ(1u, found.size()) << "README.md, " << heading << ": blocks holding \"" << marker
                              << "\"";
  return found.empty() ? "" : found.front();
}

// The directory the programs are in: the build's, or the installation's.
std::string programDirectory() { return fs::path(mainModule()).parent_path().string(); }

// The quick start on a copy of the sample database as an installation holds it: the copy
// made with the README's two lines, then the browser as its picture shows it, the sort with
// the answers it gives, a change and the question it says comes with it.
TEST(ReadmeEndToEnd, QuickStartOnACopyOfTheSampleDatabase) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  // The README's lines copy from an installation under /usr/local; here from the one the
  // programs come from, else from the source tree, which holds the same files.
  const std::string installed = "/usr/local/share/doc/vellumo-sort/examples";
  std::string copy = blockHolding("## Quick start", "mktemp");
  const size_t at = copy.find(installed);
  ASSERT_NE(std::string::npos, at) << copy;
  fs::path examples =
      fs::path(programDirectory()).parent_path() / "share/doc/vellumo-sort/examples";
  if (!fs::exists(examples / "PEOPLE.DTA")) examples = VELLUMO_EXAMPLES_DIR;
  copy.replace(at, installed.size(), examples.string());
  const TestDatabase sample = sampleDatabase(examples);
  ASSERT_EQ(40u, sample.records.size());
  writeFile(dirs.side / "quick_start.sh", copy);
  fs::create_directory(dirs.side / "tmp");
  TmuxSession session(dirs.db,
                      "TMPDIR='" + (dirs.side / "tmp").string() + "' PATH='" + programDirectory() +
                          "':\"$PATH\" bash -e '" + (dirs.side / "quick_start.sh").string() + "'",
                      dirs.side / "status");

  // The picture's rows: the status line, the field names and the first two records on top,
  // the keys on the bottom row.
  const std::vector<std::string> picture = lines(blockHolding("## Quick start", "index checks"));
  ASSERT_EQ(6u, picture.size()) << shown(picture);
  EXPECT_EQ("...", picture[4]);
  ASSERT_TRUE(session.waitForRow(1, picture[0])) << shown(session.screen());
  for (int row = 2; row <= 4; ++row)
    EXPECT_TRUE(session.waitForRow(row, picture[static_cast<size_t>(row - 1)]))
        << shown(session.screen());
  EXPECT_TRUE(session.waitForRow(SCREEN_ROWS, picture[5])) << shown(session.screen());

  session.type("s");
  ASSERT_TRUE(session.waitForText("Enter starts it, Esc goes back")) << shown(session.screen());
  session.press("Enter");
  ASSERT_NO_FATAL_FAILURE(answerSteps(session, {{"SORT FIELD # 1:____________", "CITY"},
                                                {" 15:LENGTH?__", "15"},
                                                {"SORT FIELD # 2:____________", "AGE#"},
                                                {" 3:LENGTH?__", "3"},
                                                {"SORT FIELD # 3:____________", ""},
                                                {"Ascending or Descending(A or D):_", "A"}}));
  ASSERT_TRUE(session.waitForText("the sort rebuilt the index")) << shown(session.screen());
  // The cursor still on record 1, the picture's third row, now where the model's index of
  // the sample sorted by CITY:15 AGE#:3 A puts it (below the status line and field names).
  const std::string sorted = sample.expectedIndex({{1, 15}, {2, 3}}, true, 12);
  size_t place = 0;
  while (place * 12 + 12 <= sorted.size() && sorted.substr(place * 12 + 8, 4) != "0001") ++place;
  ASSERT_LT(place, 21u) << "record 1 is on the first window";
  EXPECT_TRUE(session.waitForRow(3 + static_cast<int>(place), picture[2]))
      << shown(session.screen());

  // A change: the record under the cursor, its name one letter longer, saved on the last field.
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(1, "Record 1 of PEOPLE")) << shown(session.screen());
  session.press("End");
  session.type("x");
  for (int i = 0; i < 3; ++i) session.press("Tab");
  session.press("Enter");
  ASSERT_TRUE(session.waitForText("Order to keep (as vellumo sort takes it): CITY:15 AGE#:3 A"))
      << shown(session.screen());
  session.press("Enter");
  ASSERT_TRUE(session.waitForText("record 1 saved; index rebuilt")) << shown(session.screen());
  EXPECT_TRUE(session.waitForRow(
      1, "PEOPLE: 40 records, 40 in the index; CITY:15, AGE#:3 ascending; index checks"))
      << shown(session.screen());
  session.type("q");
  ASSERT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());

  // The copy is the one directory the two lines made; the sample itself is unchanged.
  const std::vector<std::string> made = directoryNames(dirs.side / "tmp");
  ASSERT_EQ(1u, made.size()) << "mktemp -d made " << made.size() << " directories";
  const fs::path scratch = dirs.side / "tmp" / made.front();
  TestDatabase changed = sample;
  ASSERT_EQ("Orla Fenwright      ", changed.records[0].substr(0, 20));
  changed.records[0].replace(0, 20, "Orla Fenwrightx     ");
  EXPECT_EQ(changed.dataBytes(), readFile(scratch / "PEOPLE.DTA"));
  const std::string index = changed.expectedIndex({{1, 15}, {2, 3}}, true, 12);
  EXPECT_EQ("", firstDifference(index, readFile(scratch / "PEOPLE.INX")));
  EXPECT_EQ(fakes::modelOrderFile("CITY:15 AGE#:3 A", index), readFile(scratch / "PEOPLE.ORD"));
  EXPECT_EQ(sample.dataBytes(), readFile(examples / "PEOPLE.DTA"));
}

// "Your own data": the block as it stands, every command of it exiting 0 (bash -e), the
// browser at its end left with q; the files it leaves are those that these rows make.
TEST(ReadmeEndToEnd, YourOwnDataInAFewCommands) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  writeFile(dirs.side / "own_data.sh", blockHolding("## Your own data", "vellumo import"));
  TmuxSession session(dirs.db,
                      "PATH='" + programDirectory() + "':\"$PATH\" bash -e '" +
                          (dirs.side / "own_data.sh").string() + "'",
                      dirs.side / "status");

  // The browser on CLUB, sorted by score descending as the block's sort gave it.
  std::vector<std::string> screen(SCREEN_ROWS);
  screen[0] = "CLUB: 3 records, 3 in the index; SCORE#:4, NAME:20 descending; index checks";
  screen[1] = "       NAME                 CITY            SCORE#";
  screen[2] = "\u25BA   3  Cid                  Oslo               120";
  screen[3] = "    1  Ann                  Oslo                42";
  screen[4] = "    2  Bob                  Roma                 7";
  screen[SCREEN_ROWS - 1] =
      "Enter edit  a add  d delete  / find  n next  g go to  s sort  ? keys  q quit";
  EXPECT_TRUE(session.waitForScreen(screen)) << shown(session.screenWithHistory());
  session.type("q");
  ASSERT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());

  // NAME 20 and CITY 15 left-aligned, SCORE# 4 right-justified.
  const TestDatabase db{
      "CLUB",
      {{"NAME", 20}, {"CITY", 15}, {"SCORE#", 4}},
      {"Ann                 Oslo             42", "Bob                 Roma              7",
       "Cid                 Oslo            120"}};
  EXPECT_EQ(db.headerBytes(), readFile(dirs.db / "CLUB.HDR"));
  EXPECT_EQ(db.dataBytes(), readFile(dirs.db / "CLUB.DTA"));
  const std::string index = db.expectedIndex({{2, 4}, {0, 20}}, false, 10);
  EXPECT_EQ("", firstDifference(index, readFile(dirs.db / "CLUB.INX")));
  EXPECT_EQ(fakes::modelOrderFile("SCORE#:4 NAME:20 D", index), readFile(dirs.db / "CLUB.ORD"));
  EXPECT_EQ("NAME,CITY,SCORE#\r\nCid,Oslo,120\r\nAnn,Oslo,42\r\nBob,Roma,7\r\n",
            readFile(dirs.db / "sorted.csv"));
  EXPECT_EQ((std::vector<std::string>{"CLUB.DTA", "CLUB.HDR", "CLUB.INX", "CLUB.ORD", "members.csv",
                                      "sorted.csv"}),
            directoryNames(dirs.db));
}

}  // namespace
}  // namespace vellumo::e2e
