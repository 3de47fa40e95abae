// The browser driven as a user drives it, through the fakes: a scripted keyboard, a terminal
// that keeps what it was shown, a disk in memory. The files expected are written out here.
#include "browser/browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_disk.h"
#include "fakes/fake_sort_module.h"
#include "fakes/fake_terminal.h"
#include "fakes/fixture_bytes.h"
#include "fakes/forwarding_disk.h"
#include "fakes/index_model.h"
#include "fakes/scripted_keyboard.h"
#include "frontend/database.h"
#include "frontend/front_end_error.h"
#include "frontend/sort_command.h"
#include "platform/keyboard.h"

namespace vellumo::browser {
namespace {

using fakes::blockOf;
using fakes::ScriptedKeyboard;
using fakes::textBlock;

using platform::extendedKey;
using platform::Key;

const Key DOWN = extendedKey(platform::SCAN_DOWN);
const Key UP = extendedKey(platform::SCAN_UP);
const Key END_KEY = extendedKey(platform::SCAN_END);
const Key ENTER(1, '\r');
const Key TAB(1, '\t');
const Key BACKSPACE(1, '\b');
const Key ESCAPE(1, '\x1b');

// The browser's rows in the fake terminal's window of 80 by 24.
constexpr int STATUS = 1;
constexpr int NAMES = 2;
constexpr int FIRST = 3;  // the first record's
constexpr int MESSAGE = 23;
constexpr int KEYS = 24;

// NAME 4 and AGE# 2, five records; the index sorted by age ascending as the module writes it:
// " 7" record 3, "19" records 2 and 5, "42" records 1 and 4 (equal ages in record order).
const std::string DATA = "ZED 42 BEA 19 ANN  7 CY  42 BO  19 \\      ";
const std::string INDEX = "AN 70003BE190002BO190005ZE420001CY420004\\       ";
// The order file `vellumo sort P AGE#:2 A` writes with that index: its digest (FNV-1a of 64
// bits over the 48 bytes of INDEX) worked out by a program of its own.
const std::string ORDER = textBlock("vellumo order\r\nindex fe0292dc12b74ad3\r\nsort AGE#:2 A\r\n");

// The database with its index, and with the order file recording the index's order.
fakes::FakeDisk sortedDatabase() {
  fakes::FakeDisk disk;
  disk.files["P.HDR"] = textBlock("\"NAME\",4\r\n\"AGE#\",2\r\n");
  disk.files["P.ORD"] = ORDER;
  disk.files["P.DTA"] = DATA;
  disk.files["P.INX"] = INDEX;
  return disk;
}

// The fake disk with one commit that fails, the n-th from when it is armed; the others go
// through (the fake's own failures go on failing).
class OneFailedCommit : public fakes::ForwardingDisk {
 public:
  explicit OneFailedCommit(fakes::FakeDisk& disk) : ForwardingDisk(disk), disk_(disk) {}
  void arm(int n) { left_ = n; }

  platform::DiskResult open(const std::string& name,
                            std::unique_ptr<platform::DiskFile>& file) override {
    if (!disk_.locked) unheldOpens.push_back(name);
    return ForwardingDisk::open(name, file);
  }
  std::vector<std::string> unheldOpens;  // files opened while the directory was not held
  platform::DiskResult commitAside(const std::string& target) override {
    if (left_ > 0 && --left_ == 0) return platform::DiskResult::diskFull;
    return ForwardingDisk::commitAside(target);
  }
  platform::Replacement commitAsides(const std::vector<std::string>& targets) override {
    if (left_ > 0 && --left_ == 0) return {platform::DiskResult::diskFull, {}};
    return ForwardingDisk::commitAsides(targets);
  }

 private:
  fakes::FakeDisk& disk_;
  int left_ = 0;
};

struct Visit {
  fakes::FakeDisk disk = sortedDatabase();
  OneFailedCommit failing{disk};
  fakes::FakeTerminal terminal;
  ScriptedKeyboard keyboard{terminal};
  fakes::FakeSortModule sorter{terminal};

  BrowseEnd run(const std::string& name = "P") {
    return browse(terminal, keyboard, failing, sorter, name);
  }
  // The screen shown when the last key was asked for.
  const platform::ScreenImage& lastScreen() const { return keyboard.screens.back(); }
  std::string row(int r) const { return trimmed(lastScreen().rows[static_cast<size_t>(r - 1)]); }
  // The message on that screen, which takes up to three rows above the key line, broken at
  // blanks: the rows there that are no list rows (those begin with a blank or the mark).
  std::string message() const {
    std::string text;
    for (int r = MESSAGE - 2; r <= MESSAGE; ++r) {
      const std::string line = row(r);
      if (line.empty() || line[0] == ' ' || line[0] == '\x10') continue;
      text += (text.empty() ? "" : " ") + line;
    }
    return text;
  }
  static std::string trimmed(std::string row) {
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }
};

const char* const KEY_LINE =
    "Enter edit  a add  d delete  / find  n next  g go to  s sort  ? keys  q quit";

TEST(Browser, OpensOnTheRecordsInIndexOrderUnderTheStatusAndTheFieldNames) {
  Visit visit;
  visit.keyboard.type("q");
  const BrowseEnd end = visit.run();
  EXPECT_FALSE(end.ctrlC);
  EXPECT_EQ(3, end.record);
  const std::vector<std::string> expected = {
      "P: 5 records, 5 in the index; AGE#:2 ascending; index checks",
      "       NAME AGE#",
      "\x10   3  ANN     7",
      "    2  BEA    19",
      "    5  BO     19",
      "    1  ZED    42",
      "    4  CY     42"};
  ASSERT_EQ(24u, visit.lastScreen().rows.size());
  for (size_t r = 0; r < 24; ++r) {
    const std::string want = r < expected.size() ? expected[r] : r == 23 ? KEY_LINE : "";
    EXPECT_EQ(want, Visit::trimmed(visit.lastScreen().rows[r])) << "row " << r + 1;
    EXPECT_EQ(80u, visit.lastScreen().rows[r].size());
  }
  // Leaving, the browser shows a blank screen, its cursor at the top left.
  for (const std::string& row : visit.terminal.last.rows) EXPECT_EQ(std::string(80, ' '), row);
  EXPECT_EQ(1, visit.terminal.last.cursorRow);
  EXPECT_EQ(1, visit.terminal.last.cursorColumn);
  EXPECT_FALSE(visit.terminal.last.cursorShown);
  // Reading changed nothing.
  EXPECT_EQ(sortedDatabase().files, visit.disk.files);
}

// An order of three long-named fields, each needed: by surname, given name and year, all
// descending, as the records 4, 1, 2, 3 are. The whole order does not fit the status line
// beside the index's state; fields give way from the last, then all but the direction.
TEST(Browser, AnOrderTooLongForTheStatusLineGivesWayToTheIndexsState) {
  const struct {
    const char* name;
    const char* status;
  } cases[] = {
      {"CLUB", "CLUB: 4 records, 4 in the index; SURNAMEFIELD:4, ... descending; index checks"},
      {"MEMBERSX", "MEMBERSX: 4 records, 4 in the index; ... descending; index checks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    fakes::FakeDisk disk;
    disk.files[name + ".HDR"] =
        textBlock("\"SURNAMEFIELD\",4\r\n\"GIVENNAMEFLD\",4\r\n\"BIRTHYEARS#\",4\r\n");
    disk.files[name + ".DTA"] =
        blockOf("BergEva 1950 BergAnna1951 BergAnna1950 LundAnna1950 \\            ");
    disk.files[name + ".INX"] = blockOf("\\         ");
    std::vector<std::string> warnings;
    frontend::sortInBatch(disk, name, {"SURNAMEFIELD:4", "GIVENNAMEFLD:4", "BIRTHYEARS#:4", "D"},
                          warnings);
    fakes::FakeTerminal terminal;
    ScriptedKeyboard keyboard{terminal};
    fakes::FakeSortModule sorter{terminal};
    keyboard.type("q");
    browse(terminal, keyboard, disk, sorter, name);
    const std::string& status = keyboard.screens.back().rows[STATUS - 1];
    EXPECT_EQ(c.status, status.substr(0, status.find_last_not_of(' ') + 1));
    // Each field as wide as its name (12, 12 and 11 characters), the number right-justified.
    EXPECT_EQ("\x10   4  Lund" + std::string(9, ' ') + "Anna" + std::string(16, ' ') + "1950",
              Visit::trimmed(keyboard.screens.back().rows[FIRST - 1]));
  }
}

TEST(Browser, AnIndexThatDoesNotCheckIsListedInRecordOrderAndSaidSo) {
  Visit visit;
  visit.disk.files["P.INX"][8 + 2] = 'X';
  visit.keyboard.type("q");
  visit.run();
  EXPECT_EQ("P: 5 records, 5 in the index; record order; index does not check", visit.row(STATUS));
  EXPECT_EQ("index record 2 does not match data record 2: record order (s sorts)",
            visit.row(MESSAGE));
  EXPECT_EQ("\x10   1  ZED    42", visit.row(FIRST));
  EXPECT_EQ("    5  BO     19", visit.row(FIRST + 4));
}

TEST(Browser, ADatabaseNotSortedYetIsListedInRecordOrderWithANote) {
  Visit visit;
  visit.disk.files["P.INX"] = "\\       ";
  visit.keyboard.type("q");
  visit.run();
  EXPECT_EQ("P: 5 records, 0 in the index; record order; not sorted yet", visit.row(STATUS));
  EXPECT_EQ("\x10   1  ZED    42", visit.row(FIRST));
  EXPECT_EQ("P is not sorted yet: the records are in record order (s sorts)", visit.row(MESSAGE));
}

TEST(Browser, MovesFindsAndGoesToARecord) {
  Visit visit;
  const struct {
    std::vector<Key> keys;
    int listRow;  // the row of the list (0: the first) with the cursor's mark after the keys
    std::string message;
  } steps[] = {
      {{DOWN, DOWN}, 2, ""},
      {{END_KEY}, 4, ""},
      {{UP}, 3, ""},
      {{Key(1, '/'), Key(1, 'b'), Key(1, 'E'), ENTER}, 1, "found \"bE\", going round from the top"},
      {{Key(1, 'n')}, 1, "found \"bE\", going round from the top"},
      {{Key(1, '/'), Key(1, '4'), ENTER}, 3, "found \"4\""},
      {{Key(1, 'n')}, 4, "found \"4\""},
      {{Key(1, '/'), Key(1, 'x'), ENTER}, 4, "no record holds \"x\""},
      {{Key(1, 'g'), Key(1, '5'), ENTER}, 2, ""},
      {{Key(1, 'g'), Key(1, '9'), ENTER}, 2, "no record 9: the records are 1 to 5"},
      {{Key(1, 'g'), ESCAPE}, 2, ""},
      {{Key(1, 'z')}, 2, "that key does nothing here: ? shows the keys"},
  };
  for (const auto& step : steps) visit.keyboard.press(step.keys);
  visit.keyboard.type("q");
  visit.run();
  size_t key = 0;
  for (const auto& step : steps) {
    key += step.keys.size();
    const platform::ScreenImage& screen = visit.keyboard.screens[key];
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(i == step.listRow, screen.rows[static_cast<size_t>(FIRST - 1 + i)][0] == '\x10')
          << "after key " << key << ", list row " << i;
    EXPECT_EQ(step.message, Visit::trimmed(screen.rows[MESSAGE - 1])) << "after key " << key;
  }
}

TEST(Browser, TheQuestionsShowOnTheMessageLineWithTheCursorAfterThem) {
  Visit visit;
  visit.keyboard.type("/Bo");
  visit.keyboard.press(ESCAPE);
  visit.keyboard.type("d");
  visit.keyboard.type("n?");
  visit.keyboard.type("xq");
  visit.run();
  const platform::ScreenImage& find = visit.keyboard.screens[3];
  EXPECT_EQ("Find: Bo", Visit::trimmed(find.rows[MESSAGE - 1]));
  EXPECT_TRUE(find.cursorShown);
  EXPECT_EQ(MESSAGE, find.cursorRow);
  EXPECT_EQ(9, find.cursorColumn);
  EXPECT_EQ("Delete record 3? (y/n)", Visit::trimmed(visit.keyboard.screens[5].rows[MESSAGE - 1]));
  EXPECT_EQ("record 3 not deleted", Visit::trimmed(visit.keyboard.screens[6].rows[MESSAGE - 1]));
  EXPECT_EQ("The keys of the browser", Visit::trimmed(visit.keyboard.screens[7].rows[STATUS - 1]));
  EXPECT_EQ("Any key goes back to the list",
            Visit::trimmed(visit.keyboard.screens[7].rows[KEYS - 1]));
  EXPECT_EQ(KEY_LINE, Visit::trimmed(visit.keyboard.screens[8].rows[KEYS - 1]));
  EXPECT_EQ(sortedDatabase().files, visit.disk.files);
}

// While a line is typed on the message line or a question waits, the key line names the keys
// that answer it, not the list's; the list's come back with the list.
TEST(Browser, EachQuestionShowsTheKeysThatAnswerIt) {
  const char* const prompt =
      "Enter take it  Esc cancel  Left Right Home End BkSp Del edit  Ctrl-C quit";
  const struct {
    const char* keys;  // open the question
    const char* message;
    const char* keyLine;
  } cases[] = {
      {"/", "Find:", prompt},
      {"g", "Go to record:", prompt},
      {"d", "Delete record 3? (y/n)", "y delete it  any other key keeps it"},
      {"s",
       "Sort with the module's dialogue: any key lengths fit the sort's text store. Enter "
       "starts it, Esc goes back",
       "Enter start the sort  Esc go back"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Visit visit;
    visit.keyboard.type(c.keys);
    visit.keyboard.press(ESCAPE);
    visit.keyboard.type("q");
    visit.run();
    ASSERT_EQ(3u, visit.keyboard.screens.size());
    Visit asked;
    asked.keyboard.screens.push_back(visit.keyboard.screens[1]);
    EXPECT_EQ(c.message, asked.message());
    EXPECT_EQ(c.keyLine, asked.row(KEYS));
    EXPECT_EQ(KEY_LINE, visit.row(KEYS));
  }
}

// Find says why a key went nowhere: a character code page 437 lacks, or one past the 40th;
// the answer itself is what was taken.
TEST(Browser, FindSaysWhyItDidNotTakeAKey) {
  Visit visit;
  visit.keyboard.type("/Bo");
  visit.keyboard.press(Key("\xE2\x82\xAC"));  // the euro sign, in UTF-8
  visit.keyboard.type("x");
  visit.keyboard.press(ESCAPE);
  visit.keyboard.type("/" + std::string(40, 'z') + "zq");
  visit.keyboard.press(ESCAPE);
  visit.keyboard.type("q");
  visit.run();
  EXPECT_EQ("Find: Bo   (the character U+20AC has no code in code page 437)",
            Visit::trimmed(visit.keyboard.screens[4].rows[MESSAGE - 1]));
  EXPECT_EQ(9, visit.keyboard.screens[4].cursorColumn);
  EXPECT_EQ("Find: Box", Visit::trimmed(visit.keyboard.screens[5].rows[MESSAGE - 1]));
  const std::string full = "Find: " + std::string(40, 'z');
  EXPECT_EQ(full + "   (at most 40 characters)",
            Visit::trimmed(visit.keyboard.screens[6 + 42].rows[MESSAGE - 1]));
  EXPECT_EQ(full + "   (at most 40 characters)",
            Visit::trimmed(visit.keyboard.screens[6 + 43].rows[MESSAGE - 1]));
}

// The index the module writes for these records sorted by AGE#:2 ascending, worked out by
// hand: entries of the two first characters of each field and the record number, the end
// marker, zero bytes to the block.
TEST(Browser, AnEditRewritesThatRecordOnlyAndRebuildsTheIndexInTheOrderItHad) {
  Visit visit;
  visit.keyboard.press({DOWN, DOWN, DOWN, ENTER, TAB, BACKSPACE, BACKSPACE});
  visit.keyboard.type("5\r");
  visit.keyboard.type("q");
  const BrowseEnd end = visit.run();
  const platform::ScreenImage& form = visit.keyboard.screens[7];
  EXPECT_EQ("Record 1 of P", Visit::trimmed(form.rows[STATUS - 1]));
  EXPECT_EQ(" NAME                     (4) ZED_", Visit::trimmed(form.rows[FIRST - 1]));
  EXPECT_EQ(
      "\x10"
      "AGE#                     (2) __",
      Visit::trimmed(form.rows[FIRST]));
  EXPECT_TRUE(form.cursorShown);
  EXPECT_EQ(FIRST + 1, form.cursorRow);
  EXPECT_EQ(31, form.cursorColumn);

  EXPECT_EQ("ZED  5 BEA 19 ANN  7 CY  42 BO  19 \\      ", visit.disk.files["P.DTA"]);
  EXPECT_EQ(blockOf("ZE 50001AN 70003BE190002BO190005CY420004\\       "),
            visit.disk.files["P.INX"]);
  EXPECT_EQ("record 1 saved; index rebuilt", visit.row(MESSAGE));
  // The cursor stays on record 1, now first.
  EXPECT_EQ("\x10   1  ZED     5", visit.row(FIRST));
  EXPECT_EQ(1, end.record);
  EXPECT_TRUE(visit.disk.asideFiles().empty());
  EXPECT_FALSE(visit.disk.locked);
  const frontend::Database db = frontend::readDatabase(visit.disk, "P");
  EXPECT_EQ("", frontend::checkIndex(db, visit.disk).fault);
}

// The index is rebuilt in the browser's own process: CHAIN.EZ, which only the hand-off to the
// module's dialogue writes, is not touched, neither when there is none nor when there is one.
TEST(Browser, AChangeLeavesCHAINEZAsItWas) {
  for (const bool handoff : {false, true}) {
    SCOPED_TRACE(handoff ? "a CHAIN.EZ" : "no CHAIN.EZ");
    Visit visit;
    if (handoff) visit.disk.files["CHAIN.EZ"] = textBlock("\"Q\",-3\r\n");
    const auto before = visit.disk.files;
    visit.keyboard.press({ENTER, Key(1, 'X'), TAB, ENTER});
    visit.keyboard.type("dyq");
    visit.run();
    EXPECT_EQ("record 3 deleted; index rebuilt", visit.message());
    EXPECT_EQ(before.count("CHAIN.EZ"), visit.disk.files.count("CHAIN.EZ"));
    if (handoff) {
      EXPECT_EQ(before.at("CHAIN.EZ"), visit.disk.files.at("CHAIN.EZ"));
    }
    // Nothing is made, written or looked for under that name; only what a killed run left
    // aside for it goes, as for every file of the database.
    for (const std::string& event : visit.disk.events) {
      if (event != "removeDeadAsides CHAIN.EZ") {
        EXPECT_EQ(std::string::npos, event.find("CHAIN.EZ")) << event;
      }
    }
  }
}

TEST(Browser, AddAndDeleteMoveTheRecordsAndKeepTheIndexInOrder) {
  Visit visit;
  // A sixth record, AL 30; then record 2 (BEA) deleted, so records 3 to 6 move up.
  visit.keyboard.type("aAL\t30\r");
  visit.keyboard.press({DOWN});
  visit.keyboard.type("g2\rdy");
  visit.keyboard.type("q");
  visit.run();
  EXPECT_EQ("record 6 added; index rebuilt",
            Visit::trimmed(visit.keyboard.screens[7].rows[MESSAGE - 1]));
  EXPECT_EQ(blockOf("ZED 42 ANN  7 CY  42 BO  19 AL  30 \\      "), visit.disk.files["P.DTA"]);
  // Ages 42, 7, 42, 19, 30 for records 1 to 5: 2, 4, 5, 1, 3.
  EXPECT_EQ(blockOf("AN 70002BO190004AL300005ZE420001CY420003\\       "),
            visit.disk.files["P.INX"]);
  EXPECT_EQ("record 2 deleted; index rebuilt", visit.row(MESSAGE));
  EXPECT_EQ("P: 5 records, 5 in the index; AGE#:2 ascending; index checks", visit.row(STATUS));
}

TEST(Browser, EscapeAndAnUnchangedSaveWriteNothing) {
  Visit visit;
  visit.keyboard.type("aX");
  visit.keyboard.press(ESCAPE);
  visit.keyboard.type("\r\r\r");
  visit.keyboard.type("q");
  visit.run();
  EXPECT_EQ("no record added", Visit::trimmed(visit.keyboard.screens[3].rows[MESSAGE - 1]));
  EXPECT_EQ("record 3 unchanged", visit.row(MESSAGE));
  EXPECT_EQ(sortedDatabase().files, visit.disk.files);
  EXPECT_TRUE(visit.disk.created.empty());
}

TEST(Browser, AChangeByAnotherProgramIsNotOverwrittenButReadAgain) {
  Visit visit;
  const std::string theirs = "ZED 42 BEA 19 ANN  7 CY  42 BO  19 EVE 33 \\      ";
  visit.keyboard.press({ENTER, Key(1, 'e')});
  visit.keyboard.beforeNextKey([&] { visit.disk.files["P.DTA"] = theirs; });
  visit.keyboard.press({TAB, ENTER});
  visit.keyboard.type("q");
  visit.run();
  EXPECT_EQ(theirs, visit.disk.files["P.DTA"]);
  EXPECT_EQ(INDEX, visit.disk.files["P.INX"]);
  EXPECT_EQ("P.DTA was changed by another program: read again, the change not made",
            visit.row(MESSAGE));
  EXPECT_EQ("P: 6 records, 5 in the index; record order; index does not check", visit.row(STATUS));
}

TEST(Browser, AnotherProgramsSortOrHeaderIsNotUndoneByTheRebuild) {
  // The data file stays as the browser read it; another run sorted the records again (in
  // record order: ZED, BEA, ANN, CY, BO) or renamed a field. The browser's edit of ANN would
  // rebuild the index by age and so undo that sort.
  const struct {
    const char* file;
    std::string theirs;
    const char* status;
    const char* names;
    const char* first;
  } cases[] = {
      {"P.INX", "ZE420001BE190002AN 70003CY420004BO190005\\       ",
       "P: 5 records, 5 in the index; worked out: record order; index checks", "NAME AGE#",
       "1  ZED    42"},
      {"P.HDR", textBlock("\"WHO\",4\r\n\"AGE#\",2\r\n"),
       "P: 5 records, 5 in the index; AGE#:2 ascending; index checks", "WHO  AGE#", "3  ANN     7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Visit visit;
    visit.keyboard.press({ENTER, Key(1, 'e')});
    visit.keyboard.beforeNextKey([&] { visit.disk.replace(c.file, c.theirs); });
    visit.keyboard.press({TAB, ENTER});
    visit.keyboard.type("q");
    visit.run();
    fakes::FakeDisk expected = sortedDatabase();
    expected.files[c.file] = c.theirs;
    EXPECT_EQ(expected.files, visit.disk.files);
    EXPECT_EQ(
        std::string(c.file) + " was changed by another program: read again, the change not made",
        visit.row(MESSAGE));
    EXPECT_EQ(c.status, visit.row(STATUS));
    EXPECT_EQ(std::string("       ") + c.names, visit.row(NAMES));
    EXPECT_EQ(std::string("\x10   ") + c.first, visit.row(FIRST));
  }
}

// The n-th write from the save on fails, and every later one: the disk is full. The data
// file, the index and the order file go into place together or not at all, and the line
// names the file the failing write was for. The edit of record 3 writes the data file in
// three parts (records 1 and 2, the changed record 3, the rest), then the index and the order
// file in one write each; a sixth write is none of the save's.
TEST(Browser, AFailedWriteLeavesTheOldDataFileAndSaysSo) {
  const std::string dataFull = "P.DTA cannot be written: the disk is full; nothing was changed";
  const struct {
    int write;
    std::string message;
  } cases[] = {
      {1, dataFull},
      {2, dataFull},
      {3, dataFull},
      {4, "P.INX cannot be written: the disk is full; nothing was changed"},
      {5, "P.ORD cannot be written: the disk is full; nothing was changed"},
      {6, "record 3 saved; index rebuilt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("write " + std::to_string(c.write));
    Visit visit;
    visit.keyboard.press({ENTER, Key(1, 'X'), TAB});
    visit.keyboard.beforeNextKey([&] { visit.disk.failWriteNumber(c.write); });
    visit.keyboard.press(ENTER);
    visit.keyboard.type("q");
    visit.run();
    EXPECT_EQ(c.message, visit.message());
    EXPECT_TRUE(visit.disk.asideFiles().empty());
    EXPECT_FALSE(visit.disk.locked);
    EXPECT_EQ(std::vector<std::string>{}, visit.disk.holdBreaches);
    if (c.write < 6) {
      EXPECT_EQ(sortedDatabase().files, visit.disk.files);
    } else {
      EXPECT_EQ("ZED 42 BEA 19 ANNX 7 CY  42 BO  19 \\      ", visit.disk.files["P.DTA"]);
    }
  }
}

// Deleted down to one record, whose order no index can show, the database keeps the order it
// was sorted in: a record added then goes where the age puts it, not after the last one.
TEST(Browser, TheOrderSurvivesChangesThatLeaveTooFewRecordsToShowIt) {
  Visit visit;
  for (int i = 0; i < 4; ++i) visit.keyboard.type("dy");
  visit.keyboard.type("aAL\t5\r");
  visit.keyboard.type("q");
  visit.run();
  EXPECT_EQ("\x10   1  CY     42", Visit::trimmed(visit.keyboard.screens[8].rows[FIRST - 1]));
  EXPECT_EQ("P: 1 record, 1 in the index; AGE#:2 ascending; index checks",
            Visit::trimmed(visit.keyboard.screens[8].rows[STATUS - 1]));
  EXPECT_EQ("record 2 added; index rebuilt", visit.row(MESSAGE));
  EXPECT_EQ("P: 2 records, 2 in the index; AGE#:2 ascending; index checks", visit.row(STATUS));
  EXPECT_EQ("\x10   2  AL      5", visit.row(FIRST));
  EXPECT_EQ("    1  CY     42", visit.row(FIRST + 1));
  EXPECT_EQ(blockOf("CY  42 AL   5 \\      "), visit.disk.files["P.DTA"]);
}

TEST(Browser, AReadOnlyDataFileIsNotReplacedAndTheBrowserStaysOpen) {
  // An edit, an addition and a deletion, each refused while P.DTA is read-only; once it may
  // be written again, the same edit goes through.
  const std::vector<std::vector<Key>> changes = {{ENTER, Key(1, 'X'), TAB, ENTER},
                                                 {Key(1, 'a'), Key(1, 'X'), TAB, ENTER},
                                                 {Key(1, 'd'), Key(1, 'y')}};
  for (const std::vector<Key>& change : changes) {
    Visit visit;
    visit.disk.readOnly.insert("P.DTA");
    visit.keyboard.press(change);
    visit.keyboard.beforeNextKey([&] {
      EXPECT_EQ("P.DTA is read-only for you (its permissions): nothing was changed",
                visit.row(MESSAGE));
      EXPECT_EQ(sortedDatabase().files, visit.disk.files);
      EXPECT_TRUE(visit.disk.created.empty());
      visit.disk.readOnly.clear();
    });
    visit.keyboard.press({ENTER, Key(1, 'X'), TAB, ENTER});
    visit.keyboard.type("q");
    visit.run();
    EXPECT_EQ("record 3 saved; index rebuilt", visit.row(MESSAGE));
    EXPECT_EQ("ZED 42 BEA 19 ANNX 7 CY  42 BO  19 \\      ", visit.disk.files["P.DTA"]);
  }
}

// The data file, its new index and the order file are one replacement, the change's only
// commit: when it fails, nothing is renamed and the old files stay.
TEST(Browser, AFailedReplacementLeavesTheOldDataFileAndIndex) {
  Visit visit;
  visit.keyboard.press({ENTER, Key(1, 'X'), TAB});
  visit.keyboard.beforeNextKey([&] {
    visit.disk.events.clear();
    visit.failing.arm(1);
  });
  visit.keyboard.press(ENTER);
  visit.keyboard.type("q");
  visit.run();
  EXPECT_EQ("P.DTA, P.INX, P.ORD cannot be written: the disk is full; nothing was changed",
            visit.message());
  EXPECT_EQ(sortedDatabase().files, visit.disk.files);
  EXPECT_TRUE(visit.disk.asideFiles().empty());
  std::vector<std::string> commits;
  for (const std::string& event : visit.disk.events)
    if (event.starts_with("commit")) commits.push_back(event);
  EXPECT_EQ(std::vector<std::string>{}, commits);
}

TEST(Browser, TheDirectoryIsHeldFromTheReadingAgainToTheNewIndex) {
  Visit visit;
  visit.keyboard.press({ENTER, Key(1, 'X'), TAB});
  visit.keyboard.beforeNextKey([&] { visit.disk.events.clear(); });
  visit.keyboard.press(ENTER);
  visit.keyboard.type("q");
  visit.run();
  const std::vector<std::string>& events = visit.disk.events;
  const auto at = [&](const std::string& event) {
    return std::find(events.begin(), events.end(), event) - events.begin();
  };
  const auto count = static_cast<long>(events.size());
  ASSERT_LT(at("commitAsides P.DTA P.INX P.ORD"), count);
  EXPECT_EQ(0, at("lock"));
  // The first unlock comes once the data file and the index are in place.
  EXPECT_GT(at("unlock"), at("commitAsides P.DTA P.INX P.ORD"));
}

// One hold from the reading again to the database read once more, whatever the replacement
// does: another run can come in neither between the two nor before the files are read again.
TEST(Browser, OneHoldCoversTheChangeTheRebuildAndTheReadingAfter) {
  const struct {
    const char* what;
    int failingCommit;  // 0: none
    const char* message;
  } cases[] = {
      {"rebuilt", 0, "record 3 saved; index rebuilt"},
      {"not written", 1,
       "P.DTA, P.INX, P.ORD cannot be written: the disk is full; nothing was changed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Visit visit;
    visit.keyboard.press({ENTER, Key(1, 'X'), TAB});
    visit.keyboard.beforeNextKey([&] {
      visit.disk.events.clear();
      if (c.failingCommit > 0) visit.failing.arm(c.failingCommit);
    });
    visit.keyboard.press(ENTER);
    visit.keyboard.type("q");
    visit.run();
    EXPECT_EQ(c.message, visit.message());
    EXPECT_EQ(std::vector<std::string>{}, visit.disk.holdBreaches);
    std::vector<std::string> holds;
    for (const std::string& event : visit.disk.events)
      if (event == "lock" || event == "unlock") holds.push_back(event);
    EXPECT_EQ((std::vector<std::string>{"lock", "unlock"}), holds);
    ASSERT_FALSE(visit.disk.events.empty());
    EXPECT_EQ("lock", visit.disk.events.front());
    EXPECT_EQ("unlock", visit.disk.events.back());
    EXPECT_EQ(std::vector<std::string>{}, visit.failing.unheldOpens);
    EXPECT_FALSE(visit.disk.locked);
  }
}

// The index by NAME:4 ascending as the module writes it: ANN 3, BEA 2, BO 5, CY 4, ZED 1.
const std::string BY_NAME = "AN 70003BE190002BO190005CY420004ZE420001\\       ";

// `s` asks first, saying how long the keys may be (here any), then runs the module with the
// terminal released, waits for a key over what a stopped module left, reads the files again
// and says what became of the index. The cursor stays on its record (BO, record 5).
TEST(Browser, SortRunsTheModuleAndGoesOnInTheIndexItLeft) {
  using Ended = SortRun::Ended;
  const struct {
    const char* what;
    Ended ended;  // how the module's run ends, its status and its line
    int status;
    const char* line;
    bool newIndex;     // the run writes the index by name
    bool waitsForKey;  // a key is awaited over the module's last screen
    const char* message;
  } cases[] = {
      {"handed back", Ended::handedBack, 0, "", true, false,
       "the sort rebuilt the index: the records are in its new order"},
      {"handed back, the same order", Ended::handedBack, 0, "", false, false,
       "the sort rebuilt the index as it was"},
      {"a stop", Ended::stopped, 1, "", false, true,
       "the sort stopped (on the stop line it showed); the index is as it was"},
      {"a stop with a line on standard error", Ended::stopped, 1,
       "vellumo-sort: cannot use the terminal type \"dumb\"\nmore", false, true,
       "the sort stopped (vellumo-sort: cannot use the terminal type \"dumb\"); the index is "
       "as it was"},
      {"a signal", Ended::stopped, 128 + 15, "", false, true,
       "the sort stopped (ended by signal 15); the index is as it was"},
      {"a stop after the index", Ended::stopped, 1, "", true, true,
       "the sort stopped (on the stop line it showed) after rebuilding the index: the records "
       "are in its new order"},
      {"not started", Ended::notStarted, 0, "./vellumo-sort cannot be started: gone", false, false,
       "./vellumo-sort cannot be started: gone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Visit visit;
    visit.sorter.endWith(SortRun{c.ended, c.status, c.line}, [&] {
      if (c.newIndex) visit.disk.replace("P.INX", BY_NAME);
    });
    visit.keyboard.press({DOWN, DOWN});
    visit.keyboard.type("s");
    visit.keyboard.press(ENTER);
    // Over a stopped module's screen: a resize, which is no key, then the key that goes on.
    if (c.waitsForKey) visit.keyboard.press({extendedKey(platform::SCAN_WINDOW_SIZE), Key(1, 'd')});
    visit.keyboard.type("q");
    const BrowseEnd end = visit.run();
    EXPECT_EQ(5, end.record);
    EXPECT_FALSE(end.ctrlC);
    ASSERT_EQ(std::vector<std::string>{"P"}, visit.sorter.runs);
    EXPECT_EQ(std::vector<bool>{true}, visit.sorter.releasedAtRun);
    EXPECT_EQ(c.waitsForKey ? 1 : 0, visit.terminal.keysOnly);
    // The question, then the list in the index now on disk.
    Visit asked;
    asked.keyboard.screens.push_back(visit.keyboard.screens[3]);
    EXPECT_EQ(
        "Sort with the module's dialogue: any key lengths fit the sort's text store. Enter "
        "starts it, Esc goes back",
        asked.message());
    EXPECT_EQ(c.message, visit.message());
    const std::vector<int> order =
        c.newIndex ? std::vector<int>{3, 2, 5, 4, 1} : std::vector<int>{3, 2, 5, 1, 4};
    for (size_t i = 0; i < order.size(); ++i) {
      const std::string row = visit.row(FIRST + static_cast<int>(i));
      EXPECT_EQ(std::to_string(order[i]), row.substr(4, 1)) << row;
      EXPECT_EQ(order[i] == 5, row[0] == '\x10') << row;
    }
    EXPECT_EQ(DATA, visit.disk.files["P.DTA"]) << "the d over the stop line deleted nothing";
    EXPECT_EQ(c.newIndex ? BY_NAME : INDEX, visit.disk.files["P.INX"]);
  }
}

// Only Enter starts the sort and Esc goes back: a field name typed ahead of the dialogue acts
// on nothing; Ctrl-C leaves from the question and from over the stopped module's screen.
TEST(Browser, TheSortsQuestionTakesOnlyEnterEscAndCtrlC) {
  const struct {
    std::vector<Key> keys;
    bool ctrlC;
    int runs;
    const char* message;  // after the keys, or nothing when the browser was left
  } cases[] = {
      {{Key(1, 's'), Key(1, 'a'), Key(1, 'd'), Key(1, 'y'), ESCAPE, Key(1, 'q')},
       false,
       0,
       "not sorted"},
      {{Key(1, 's'), Key(1, '\x03')}, true, 0, ""},
      {{Key(1, 's'), ENTER, Key(1, '\x03')}, true, 1, ""},
  };
  for (const auto& c : cases) {
    Visit visit;
    visit.sorter.endWith({SortRun::Ended::stopped, 1, ""});
    visit.keyboard.press(c.keys);
    EXPECT_EQ(c.ctrlC, visit.run().ctrlC);
    EXPECT_EQ(c.runs, static_cast<int>(visit.sorter.runs.size()));
    if (!c.ctrlC) {
      EXPECT_EQ(c.message, visit.message());
    }
    EXPECT_EQ(sortedDatabase().files, visit.disk.files);
  }
}

// What the text store leaves for the keys, as the question of s and the page of keys say it:
// for 2000 records of one field of 20, key lengths of 18 in all; for 500 records of 42 fields
// of 62 not even the index entries fit, and s asks nothing.
TEST(Browser, TheQuestionOfSortAndThePageOfKeysSayHowLongTheKeysMayBe) {
  const struct {
    const char* what;
    std::string header;
    int records;
    int width;
    std::string question;  // on the message line after s, or the refusal
    std::string keysLine;  // on the page of keys, under s
  } cases[] = {
      {"2000 records", "\"NAME\",20\r\n", 2000, 20,
       "Sort with the module's dialogue: the key lengths may add up to 18 for 2000 records. "
       "Enter starts it, Esc goes back",
       "(key lengths adding up to 18 at most)"},
      {"42 fields", "", 500, 42 * 62,
       "a sort of 500 records of 42 fields does not fit in the sort's text store: use fewer "
       "or shorter fields",
       "(no sort fits the sort's text store)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Visit visit;
    std::string header = c.header;
    if (header.empty())
      for (int k = 1; k <= 42; ++k) header += "\"F" + std::to_string(k) + "\",62\r\n";
    visit.disk.files["T.HDR"] = textBlock(header);
    std::string data;
    for (int r = 1; r <= c.records; ++r) {
      std::string number = std::to_string(r);
      data += number + std::string(static_cast<size_t>(c.width) - number.size(), 'x') + " ";
    }
    visit.disk.files["T.DTA"] = data + "\\" + std::string(static_cast<size_t>(c.width), ' ');
    visit.disk.files["T.INX"] = "\\" + std::string(static_cast<size_t>(header.size()), ' ');
    visit.keyboard.type("s");
    visit.keyboard.press(ESCAPE);
    visit.keyboard.type("?xq");
    visit.run("T");
    Visit asked;
    asked.keyboard.screens.push_back(visit.keyboard.screens[1]);
    EXPECT_EQ(c.question, asked.message());
    const size_t keysPage = visit.keyboard.screens.size() - 2;
    EXPECT_EQ("                               " + c.keysLine,
              Visit::trimmed(visit.keyboard.screens[keysPage].rows[11]));
    EXPECT_TRUE(visit.sorter.runs.empty());
  }
}

// A paste is text, never keys: in the list and at the questions it does nothing (a "dy" does
// not delete, a "y" answers nothing), in the form and the find prompt it goes in as typed.
TEST(Browser, APasteActsAsNoKeys) {
  const Key DY = platform::pasteKey("dy\r\n");
  Visit visit;
  visit.keyboard.press(DY);                                                   // the list
  visit.keyboard.press({Key(1, 'd'), platform::pasteKey("y"), Key(1, 'n')});  // the question
  visit.keyboard.press({Key(1, 's'), platform::pasteKey("\r"), ESCAPE});      // the sort's
  visit.keyboard.press({Key(1, '?'), DY, Key(1, 'x')});                       // the page of keys
  visit.keyboard.press({Key(1, '/'), platform::pasteKey("cy\r\n"), ENTER});   // find
  visit.keyboard.press({ENTER, platform::pasteKey("X\r\n\x1b"), ESCAPE});     // the form
  visit.keyboard.press({ENTER, platform::pasteKey("\r\rZ\r\r")});
  visit.keyboard.press({TAB, ENTER});
  visit.keyboard.type("q");
  visit.run();
  const auto message = [&](size_t screen) {
    Visit shown;
    shown.keyboard.screens.push_back(visit.keyboard.screens[screen]);
    return shown.message();
  };
  EXPECT_EQ("a paste does nothing here: it goes into the form's fields and the questions",
            message(1));
  EXPECT_EQ("Delete record 3? (y/n)", message(3));
  EXPECT_EQ("record 3 not deleted", message(4));
  EXPECT_EQ("not sorted", message(7));
  EXPECT_EQ("The keys of the browser", Visit::trimmed(visit.keyboard.screens[9].rows[0]));
  EXPECT_EQ("Find: cy", message(12));
  EXPECT_EQ("found \"cy\"", message(13));
  // The form on record 4 (CY), the paste at the caret after its name; Esc leaves it unchanged.
  EXPECT_EQ("\x10NAME                     (4) CYX_",
            Visit::trimmed(visit.keyboard.screens[15].rows[FIRST - 1]));
  EXPECT_EQ("record 4 unchanged", message(16));
  // Again, a paste of Z between line breaks, then Tab and Enter save it.
  EXPECT_EQ("record 4 saved; index rebuilt", visit.message());
  EXPECT_EQ("ZED 42 BEA 19 ANN  7 CYZ 42 BO  19 \\      ", visit.disk.files["P.DTA"]);
  EXPECT_TRUE(visit.sorter.runs.empty());
}

TEST(Browser, CtrlCLeavesFromTheFormAndTheQuestionsWithoutAChange) {
  for (const std::string& keys :
       {std::string("\rX\x03"), std::string("/B\x03"), std::string("g\x03"), std::string("d\x03"),
        std::string("?\x03")}) {
    Visit visit;
    visit.keyboard.type(keys);
    EXPECT_TRUE(visit.run().ctrlC);
    EXPECT_EQ(sortedDatabase().files, visit.disk.files);
    for (const std::string& row : visit.terminal.last.rows) EXPECT_EQ(std::string(80, ' '), row);
  }
}

// Six fields of 20: a line of 125 columns, 73 of them shown beside the record numbers in 80
// columns, 93 in 100. Right goes from field to field, the last time only as far as shows the
// line's end; Left goes back field by field.
TEST(Browser, LeftAndRightScrollByFieldsARecordWiderThanTheWindow) {
  const Key RIGHT = extendedKey(platform::SCAN_RIGHT);
  const Key LEFT = extendedKey(platform::SCAN_LEFT);
  const struct {
    int columns;
    std::vector<Key> keys;
    std::vector<int> lefts;  // the first column of the line shown, at the start and after each key
  } cases[] = {
      {80, {RIGHT, RIGHT, RIGHT, RIGHT, LEFT, LEFT, LEFT, LEFT}, {0, 21, 42, 52, 52, 42, 21, 0, 0}},
      {100, {RIGHT, RIGHT, RIGHT, LEFT, LEFT}, {0, 21, 32, 32, 21, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " columns");
    Visit visit;
    visit.terminal.window = {c.columns, 24};
    visit.disk.files["W.HDR"] =
        textBlock("\"A\",20\r\n\"B\",20\r\n\"C\",20\r\n\"D\",20\r\n\"E\",20\r\n\"F\",20\r\n");
    std::string record;
    std::string line;
    std::string names;
    for (char c : std::string("abcdef")) {
      const std::string text = std::string(19, c) + static_cast<char>(c - 32);
      record += text;
      line += text + " ";
      names += std::string(1, static_cast<char>(c - 32)) + std::string(20, ' ');
    }
    visit.disk.files["W.DTA"] = record + " \\" + std::string(120, ' ');
    visit.disk.files["W.INX"] = "\\" + std::string(15, ' ');
    visit.keyboard.press(c.keys);
    visit.keyboard.type("q");
    visit.run("W");
    const size_t shown = static_cast<size_t>(c.columns - 7);
    for (size_t screen = 0; screen < c.lefts.size(); ++screen) {
      const size_t left = static_cast<size_t>(c.lefts[screen]);
      const platform::ScreenImage& image = visit.keyboard.screens[screen];
      EXPECT_EQ(std::string(7, ' ') + names.substr(left, shown), image.rows[NAMES - 1])
          << "screen " << screen;
      EXPECT_EQ("\x10   1  " + line.substr(left, shown), image.rows[FIRST - 1])
          << "screen " << screen;
    }
  }
}

// Six fields of 20 in 80 columns: the fields E and F are off the window at first. A find that
// lands in F scrolls it into view, as far as the line's end allows (column 52 of the line);
// the next, in A, scrolls back to the start; one in a field on the window scrolls nothing.
TEST(Browser, AFindBringsTheFieldHoldingTheTextIntoView) {
  Visit visit;
  visit.disk.files["W.HDR"] =
      textBlock("\"A\",20\r\n\"B\",20\r\n\"C\",20\r\n\"D\",20\r\n\"E\",20\r\n\"F\",20\r\n");
  const auto record = [](const std::string& a, const std::string& c, const std::string& f) {
    std::string text = std::string(120, '.');
    text.replace(0, a.size(), a);
    text.replace(40, c.size(), c);
    text.replace(100, f.size(), f);
    return text + " ";
  };
  visit.disk.files["W.DTA"] = record("one", "", "") + record("two", "", "needle") +
                              record("needle", "", "") + record("four", "needle", "") + "\\" +
                              std::string(120, ' ');
  visit.disk.files["W.INX"] = "\\" + std::string(15, ' ');
  visit.keyboard.type("/needle\r");
  visit.keyboard.type("n");
  visit.keyboard.type("n");
  visit.keyboard.type("q");
  visit.run("W");
  std::string names;  // the names line: A to F at the fields' columns 0, 21, ... 105
  for (char name : std::string("ABCDEF")) names += std::string(1, name) + std::string(20, ' ');
  const auto namesFrom = [&](size_t left) { return std::string(7, ' ') + names.substr(left, 73); };
  ASSERT_EQ(11u, visit.keyboard.screens.size());
  EXPECT_EQ(namesFrom(0), visit.keyboard.screens[7].rows[NAMES - 1]);
  // Found in record 2's F: the line from its column 52 on, the end of F at the window's edge.
  const platform::ScreenImage& found = visit.keyboard.screens[8];
  EXPECT_EQ("found \"needle\"", Visit::trimmed(found.rows[MESSAGE - 1]));
  EXPECT_EQ(namesFrom(52), found.rows[NAMES - 1]);
  EXPECT_EQ("\x10   2  " + std::string(10, '.') + " " + std::string(20, '.') + " " +
                std::string(20, '.') + " needle" + std::string(14, '.'),
            found.rows[FIRST]);
  // Then in record 3's A: back to the start.
  EXPECT_EQ(namesFrom(0), visit.keyboard.screens[9].rows[NAMES - 1]);
  const std::string dots(20, '.');
  EXPECT_EQ("\x10   3  needle" + std::string(14, '.') + " " + dots + " " + dots + " " +
                std::string(10, '.'),
            visit.keyboard.screens[9].rows[FIRST + 1]);
  // Record 4's C (columns 42 to 61) is on the window already: nothing moves.
  EXPECT_EQ(namesFrom(0), visit.keyboard.screens[10].rows[NAMES - 1]);
  EXPECT_EQ("\x10   4  four" + std::string(16, '.') + " " + dots + " needle" +
                std::string(14, '.') + " " + std::string(10, '.'),
            visit.keyboard.screens[10].rows[FIRST + 2]);
}

TEST(Browser, A2001stRecordIsAddedAfterTheIndexedOnesAndMarked) {
  // 2000 records of NAME 4 and AGE# 2, all aged 10, in an index in record order, which their
  // names also give; no order is recorded. An added record goes to the end, in no index, once
  // the order worked out, NAME:4 A, is taken with Enter.
  Visit visit;
  std::string data;
  std::string index;
  for (int r = 1; r <= 2000; ++r) {
    std::string number = std::to_string(r);
    number.insert(0, 4 - number.size(), '0');
    data += number + "10 ";
    index += number.substr(0, 2) + "10" + number;
  }
  visit.disk.files["P.DTA"] = data + "\\      ";
  visit.disk.files["P.INX"] = index + "\\       ";
  visit.disk.files.erase("P.ORD");
  visit.keyboard.type("aNEW\t5\r\r");
  visit.keyboard.type("q");
  visit.run();
  EXPECT_EQ("Order to keep (as vellumo sort takes it): NAME:4 A",
            Visit::trimmed(visit.keyboard.screens[7].rows[MESSAGE - 1]));
  EXPECT_EQ("record 2001 added; a sort indexes only the first 2000; index rebuilt",
            visit.row(MESSAGE));
  EXPECT_EQ("P: 2001 records, 2000 in the index; NAME:4 ascending; index checks",
            visit.row(STATUS));
  EXPECT_EQ(
      "\x10"
      "2001* NEW     5",
      visit.row(FIRST + 19));
  // The new record after the others; the index as it was, by name (which is record order);
  // the order recorded with it.
  const std::string newIndex = blockOf(index + "\\       ");
  std::map<std::string, std::string> expected = {
      {"P.HDR", textBlock("\"NAME\",4\r\n\"AGE#\",2\r\n")},
      {"P.DTA", blockOf(data + "NEW  5 \\      ")},
      {"P.INX", newIndex},
      {"P.ORD", fakes::modelOrderFile("NAME:4 A", newIndex)}};
  EXPECT_EQ(expected, visit.disk.files);
  // Opened again, the browser says which record no index holds, in the singular.
  Visit again;
  again.disk.files = visit.disk.files;
  again.keyboard.type("q");
  again.run();
  EXPECT_EQ("* record 2001 is in no index: it follows in record order", again.row(MESSAGE));
}

// The index read as NAME:30, whose keys the text store cannot hold for 2000 records (18
// characters at most): the question offers NAME:18, which gives the same order.
TEST(Browser, AnOrderReadLongerThanTheTextStoreHoldsIsRebuiltWithKeysThatFit) {
  Visit visit;
  visit.disk.files["L.HDR"] = textBlock("\"NAME\",30\r\n");
  const auto digits = [](int n) {
    std::string text = std::to_string(n);
    return std::string(4 - text.size(), '0') + text;
  };
  // Record r is named N and 2001 - r: the index lists records 2000, 1999, ... 1.
  std::string data;
  std::string index;
  for (int r = 1; r <= 2000; ++r) data += "N" + digits(2001 - r) + std::string(25, ' ') + ' ';
  for (int r = 2000; r >= 1; --r) index += "N" + digits(2001 - r).substr(0, 1) + digits(r);
  visit.disk.files["L.DTA"] = data + "\\" + std::string(30, ' ');
  visit.disk.files["L.INX"] = index + "\\     ";
  // Record 2000, on the first row, renamed N9999: it goes last.
  visit.keyboard.press(ENTER);
  for (int i = 0; i < 4; ++i) visit.keyboard.press(BACKSPACE);
  visit.keyboard.type("9999\r");
  visit.keyboard.beforeNextKey([&] {
    EXPECT_EQ("Order to keep (as vellumo sort takes it): NAME:18 A", visit.row(MESSAGE));
  });
  visit.keyboard.type("\rq");
  visit.run("L");
  EXPECT_EQ("record 2000 saved; index rebuilt", visit.row(MESSAGE));
  std::string expected;
  for (int r = 1999; r >= 1; --r) expected += "N" + digits(2001 - r).substr(0, 1) + digits(r);
  expected += "N92000";
  EXPECT_EQ(blockOf(expected + "\\     "), visit.disk.files["L.INX"]);
}

// A change that would be refused whatever is typed or answered for it is refused at its key,
// before a form opens or a question is asked, with the line that says why, and nothing
// changes: an index that does not check; an order recorded whose keys the text store cannot
// hold for the records (NAME:40 for 1200 names); no order recorded and no sort of the records
// that fits at all (500 records of 42 fields of 64: a batch of index entries does not fit in the
// store beside the names and the record buffers, for 499 or 501 records either).
TEST(Browser, AChangeThatCannotBeMadeIsRefusedBeforeAnythingIsAskedOrTyped) {
  struct Case {
    const char* what;
    fakes::FakeDisk disk;
    std::string name;
    std::vector<std::string> refusals;  // of Enter, a and d
  };
  std::vector<Case> cases;
  {
    fakes::FakeDisk disk = sortedDatabase();
    disk.files["P.INX"][8 + 2] = 'X';
    const std::string refusal = "the index does not check, so it could not be kept: sort (s) first";
    cases.push_back({"an index that does not check", disk, "P", {refusal, refusal, refusal}});
  }
  {
    // Names that differ in their last three letters, the index by name: the last record first.
    std::string data;
    std::string index;
    for (int r = 1; r <= 1200; ++r) {
      const int rank = 1200 - r;
      data += std::string(37, 'N') + static_cast<char>('A' + rank / 676) +
              static_cast<char>('A' + rank / 26 % 26) + static_cast<char>('A' + rank % 26) + " ";
    }
    for (int r = 1200; r >= 1; --r) {
      char number[5];
      std::snprintf(number, sizeof number, "%04d", r);
      index += "NN" + std::string(number);
    }
    fakes::FakeDisk disk;
    disk.files["L.HDR"] = textBlock("\"NAME\",40\r\n");
    disk.files["L.DTA"] = blockOf(data + "\\" + std::string(40, ' '));
    disk.files["L.INX"] = blockOf(index + "\\     ");
    disk.files["L.ORD"] = fakes::modelOrderFile("NAME:40 A", disk.files["L.INX"]);
    std::vector<std::string> refusals;
    for (const char* records : {"1200", "1201", "1199"})
      refusals.push_back(
          "the keys of the order NAME:40 ascending do not fit the sort's text store for " +
          std::string(records) + " records: sort (s) with shorter keys first");
    cases.push_back({"a recorded order too long for the text store", disk, "L", refusals});
  }
  {
    std::string header;
    for (int k = 1; k <= 42; ++k) header += "\"F" + std::to_string(k) + "\",64\r\n";
    std::string data;
    std::string index;
    for (int r = 1; r <= 500; ++r) {
      char number[5];
      std::snprintf(number, sizeof number, "%04d", r);
      std::string entry;
      for (int k = 1; k <= 42; ++k) {
        data += number + std::string(60, 'x');
        entry += std::string(number).substr(0, 2);
      }
      data += " ";
      index += entry + number;
    }
    fakes::FakeDisk disk;
    disk.files["W.HDR"] = textBlock(header);
    disk.files["W.DTA"] = blockOf(data + "\\" + std::string(42 * 64, ' '));
    disk.files["W.INX"] = blockOf(index + "\\" + std::string(87, ' '));
    std::vector<std::string> refusals;
    for (const char* records : {"500", "501", "499"})
      refusals.push_back("a sort of " + std::string(records) +
                         " records of 42 fields does not fit in the sort's text store, so the "
                         "index could not be kept");
    cases.push_back({"no sort of the records fits", disk, "W", refusals});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Visit visit;
    visit.disk = c.disk;
    visit.keyboard.press({ENTER, Key(1, 'a'), Key(1, 'd'), Key(1, 'q')});
    try {
      visit.run(c.name);
    } catch (const std::runtime_error&) {
      ADD_FAILURE() << "a form or a question took the keys: "
                    << Visit::trimmed(visit.keyboard.screens.back().rows[0]) << " / "
                    << visit.message();
      continue;
    }
    ASSERT_EQ(4u, visit.keyboard.screens.size());
    for (size_t screen = 1; screen <= 3; ++screen) {
      Visit shown;
      shown.keyboard.screens.push_back(visit.keyboard.screens[screen]);
      EXPECT_EQ(c.refusals[screen - 1], shown.message()) << "after key " << screen;
      // The list, not a form.
      EXPECT_EQ(c.name + ": ", shown.row(STATUS).substr(0, c.name.size() + 2));
    }
    EXPECT_EQ(c.disk.files, visit.disk.files);
  }
}

TEST(Browser, AMissingDatabaseIsRefusedBeforeAnythingIsShown) {
  Visit visit;
  EXPECT_THROW(visit.run("NONE"), frontend::FrontEndError);
  EXPECT_EQ(0, visit.terminal.paints);
}

}  // namespace
}  // namespace vellumo::browser
