// The order the browser rebuilds an index in after a change: the one `vellumo sort` recorded,
// or, where none is recorded (after the module's dialogue), the one the user confirms when the
// first change asks; never a guess. Driven through the fakes; the index expected after a
// change is what `vellumo sort` with that order gives on the changed records.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "browser/browser.h"
#include "fakes/fake_disk.h"
#include "fakes/fake_sort_module.h"
#include "fakes/fake_terminal.h"
#include "fakes/fixture_bytes.h"
#include "fakes/index_model.h"
#include "fakes/scripted_keyboard.h"
#include "frontend/sort_command.h"
#include "platform/keyboard.h"

namespace vellumo::browser {
namespace {

using fakes::textBlock;
using platform::extendedKey;
using platform::Key;

const Key DOWN = extendedKey(platform::SCAN_DOWN);
const Key HOME = extendedKey(platform::SCAN_HOME);
const Key END_KEY = extendedKey(platform::SCAN_END);
const Key ENTER(1, '\r');
const Key ESCAPE(1, '\x1b');
const Key BACKSPACE(1, '\b');
const Key CTRL_C(1, '\x03');

constexpr size_t STATUS = 0;  // rows of an 80 by 24 window, from 0
constexpr size_t FIRST = 2;   // the first record's
constexpr size_t KEY_LINE = 23;

const char* const QUESTION = "Order to keep (as vellumo sort takes it): ";

std::string trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// The message above the key line: its rows that are no list rows.
std::string messageOf(const platform::ScreenImage& screen) {
  std::string text;
  for (size_t r = KEY_LINE - 3; r < KEY_LINE; ++r) {
    const std::string line = trimmed(screen.rows[r]);
    if (line.empty() || line[0] == ' ' || line[0] == '\x10') continue;
    text += (text.empty() ? "" : " ") + line;
  }
  return text;
}

// The record numbers listed, top to bottom.
std::vector<int> listed(const platform::ScreenImage& screen) {
  std::vector<int> records;
  for (size_t r = FIRST; r < KEY_LINE; ++r) {
    const std::string& row = screen.rows[r];
    if (row.size() < 6 || (row[0] != ' ' && row[0] != '\x10') || row[4] == ' ') break;
    records.push_back(std::stoi(row.substr(1, 4)));
  }
  return records;
}

// A database T as import leaves it: the fields given, the records, an index with no entries.
fakes::FakeDisk importedDatabase(const std::vector<std::pair<std::string, int>>& fields,
                                 const std::vector<std::string>& records) {
  fakes::FakeDisk disk;
  std::string header;
  int width = 0;
  for (const auto& [name, length] : fields) {
    header += "\"" + name + "\"," + std::to_string(length) + "\r\n";
    width += length;
  }
  disk.files["T.HDR"] = textBlock(header);
  std::string data;
  for (const std::string& text : records) data += text + ' ';
  disk.files["T.DTA"] = fakes::blockOf(data + "\\" + std::string(static_cast<size_t>(width), ' '));
  disk.files["T.INX"] = fakes::blockOf("\\" + std::string(2 * fields.size() + 3, ' '));
  return disk;
}

// The files `vellumo sort T <order>` leaves on the records the data file of `disk` holds now
// (fields as given), from the tests' own model (fakes/index_model.h): the index of those
// records in that order, and the order file that names it. The model of every rebuild.
std::map<std::string, std::string> sortedAgain(
    const fakes::FakeDisk& disk, const std::vector<std::pair<std::string, int>>& fields,
    const std::vector<std::string>& order) {
  std::vector<fakes::ModelField> model;
  size_t width = 0;
  for (const auto& [name, length] : fields) {
    model.push_back({name, length});
    width += static_cast<size_t>(length);
  }
  std::vector<fakes::ModelSortField> sortFields;
  std::string text;
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    const size_t colon = order[i].find(':');
    int position = 0;
    while (fields[static_cast<size_t>(position)].first != order[i].substr(0, colon)) ++position;
    sortFields.push_back({position, std::stoi(order[i].substr(colon + 1))});
    text += order[i] + " ";
  }
  const bool ascending = order.back() == "A" || order.back() == "a";
  text += ascending ? "A" : "D";
  // The records up to the end marker, each followed by one byte.
  const std::string data = disk.contents("T.DTA").value_or("");
  std::vector<std::string> records;
  for (size_t at = 0; at + width <= data.size() && data[at] != '\\'; at += width + 1)
    records.push_back(data.substr(at, width));
  std::map<std::string, std::string> files = disk.files;
  files["T.INX"] = fakes::modelIndex(model, records, sortFields, ascending,
                                     2 * static_cast<int>(fields.size()) + 4);
  files["T.ORD"] = fakes::modelOrderFile(text, files["T.INX"]);
  return files;
}

struct Session {
  explicit Session(fakes::FakeDisk& disk) : disk(disk) {}
  BrowseEnd run() { return browse(terminal, keyboard, disk, sorter, "T"); }
  bool asked() const {
    for (const platform::ScreenImage& screen : keyboard.screens)
      if (messageOf(screen).starts_with(QUESTION)) return true;
    return false;
  }
  const platform::ScreenImage& last() const { return keyboard.screens.back(); }

  fakes::FakeDisk& disk;
  fakes::FakeTerminal terminal;
  fakes::ScriptedKeyboard keyboard{terminal};
  fakes::FakeSortModule sorter{terminal};
};

const std::vector<std::pair<std::string, int>> GRP_NAME = {{"GRP", 1}, {"NAME", 4}};
const std::vector<std::pair<std::string, int>> NAME_10 = {{"NAME", 10}};

// Sorted with `vellumo sort`, then changed in the browser: the order recorded is kept without
// a question, also where the records alone could no longer show it (ties, one record, records
// already in order), and the index is the one `vellumo sort` gives again on the new records.
TEST(BrowserOrder, AChangeKeepsTheOrderVellumoSortRecorded) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, int>> fields;
    std::vector<std::string> records;
    std::vector<std::string> order;
    std::vector<Key> change;
    std::vector<int> listed;  // worked out by hand
    const char* status;
  } cases[] = {
      {"a group that was the same for every record",
       GRP_NAME,
       {"bAnna", "bBob ", "bCarl"},
       {"GRP:1", "NAME:4", "A"},
       {DOWN, DOWN, ENTER, BACKSPACE, Key(1, 'a'), ENTER, ENTER},
       {3, 1, 2},
       "T: 3 records, 3 in the index; GRP:1, NAME:4 ascending; index checks"},
      {"one record",
       NAME_10,
       {"Zoe       "},
       {"NAME:10", "A"},
       {Key(1, 'a'), Key(1, 'A'), Key(1, 'm'), Key(1, 'y'), ENTER},
       {2, 1},
       "T: 2 records, 2 in the index; NAME:10 ascending; index checks"},
      {"records in order already",
       NAME_10,
       {"Anna      ", "Bob       ", "Carl      "},
       {"NAME:10", "A"},
       {Key(1, 'a'), Key(1, 'A'), Key(1, 'n'), Key(1, 'n'), ENTER},
       {4, 1, 2, 3},
       "T: 4 records, 4 in the index; NAME:10 ascending; index checks"},
      {"ties, descending",
       GRP_NAME,
       {"bAnna", "aBob ", "bCarl"},
       {"GRP:1", "D"},
       {Key(1, 'a'), Key(1, 'b'), ENTER, Key(1, 'A'), Key(1, 'm'), Key(1, 'y'), ENTER},
       {4, 3, 1, 2},
       "T: 4 records, 4 in the index; GRP:1 descending; index checks"},
      {"a deletion down to one record",
       GRP_NAME,
       {"bAnna", "aBob "},
       {"NAME:4", "D"},
       {Key(1, 'd'), Key(1, 'y')},
       {1},
       "T: 1 record, 1 in the index; NAME:4 descending; index checks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk = importedDatabase(c.fields, c.records);
    std::vector<std::string> warnings;
    frontend::sortInBatch(disk, "T", c.order, warnings);
    Session session(disk);
    session.keyboard.press(c.change);
    session.keyboard.type("q");
    session.run();
    EXPECT_FALSE(session.asked());
    EXPECT_EQ(c.listed, listed(session.last()));
    EXPECT_EQ(c.status, trimmed(session.last().rows[STATUS]));
    EXPECT_EQ(sortedAgain(disk, c.fields, c.order), disk.files);
  }
}

// After the module's dialogue (here: sorted, then handed to the dialogue, which leaves the
// index as it was) no order is recorded: the status line says the order shown is worked out,
// the first change asks, starting from it, and the order taken is recorded and kept for the
// next change without asking again.
TEST(BrowserOrder, AfterTheDialogueTheFirstChangeAsksAndTheAnswerIsKept) {
  fakes::FakeDisk disk = importedDatabase(GRP_NAME, {"bAnna", "bBob ", "bCarl"});
  std::vector<std::string> warnings;
  frontend::sortInBatch(disk, "T", {"GRP:1", "NAME:4", "A"}, warnings);
  frontend::prepareHandoff(disk, "T", 80);
  Session session(disk);
  // Carl's group made "a", then the question: GRP:1 put in front of the order offered.
  session.keyboard.press({DOWN, DOWN, ENTER, BACKSPACE, Key(1, 'a'), ENTER, ENTER, HOME});
  session.keyboard.type("GRP:1 \r");
  // Amy added: no question.
  session.keyboard.type("ab\tAmy\rq");
  session.run();
  const std::vector<platform::ScreenImage>& screens = session.keyboard.screens;
  EXPECT_EQ("T: 3 records, 3 in the index; worked out: NAME:4 ascending; index checks",
            trimmed(screens[0].rows[STATUS]));
  // Asked once the form is saved, the worked-out order in the form vellumo sort takes.
  const platform::ScreenImage& asked = screens[7];
  EXPECT_EQ(std::string(QUESTION) + "NAME:4 A", messageOf(asked));
  EXPECT_TRUE(asked.cursorShown);
  EXPECT_EQ(static_cast<int>(std::string(QUESTION).size()) + 9, asked.cursorColumn);
  EXPECT_EQ(std::string(QUESTION) + "GRP:1 NAME:4 A", messageOf(screens[14]));
  const platform::ScreenImage& rebuilt = screens[15];
  EXPECT_EQ("record 3 saved; index rebuilt", messageOf(rebuilt));
  EXPECT_EQ((std::vector<int>{3, 1, 2}), listed(rebuilt));
  EXPECT_EQ("T: 3 records, 3 in the index; GRP:1, NAME:4 ascending; index checks",
            trimmed(rebuilt.rows[STATUS]));
  // The second change keeps it: aCarl, then bAmy, bAnna, bBob.
  EXPECT_EQ("record 4 added; index rebuilt", messageOf(session.last()));
  EXPECT_EQ((std::vector<int>{3, 4, 1, 2}), listed(session.last()));
  EXPECT_EQ(sortedAgain(disk, GRP_NAME, {"GRP:1", "NAME:4", "A"}), disk.files);
}

// The question's line is edited as a form's field is; what Enter takes is the order.
TEST(BrowserOrder, TheAnswerIsEditedAndTakenAsVellumoSortTakesIt) {
  const struct {
    const char* what;
    std::vector<Key> answer;
    std::vector<int> listed;
    const char* status;
    std::vector<std::string> order;  // as `vellumo sort` is given it
  } cases[] = {
      {"taken as offered", {ENTER}, {1, 2, 3}, "NAME:4 ascending", {"NAME:4", "A"}},
      {"descending",
       {END_KEY, BACKSPACE, Key(1, 'D'), ENTER},
       {3, 2, 1},
       "NAME:4 descending",
       {"NAME:4", "D"}},
      {"a field in another case, a shorter key",
       {HOME, Key(1, 'g'), Key(1, 'r'), Key(1, 'p'), Key(1, ':'), Key(1, '1'), Key(1, ' '), END_KEY,
        BACKSPACE, BACKSPACE, BACKSPACE, Key(1, '1'), Key(1, ' '), Key(1, 'D'), ENTER},
       {2, 1, 3},
       "GRP:1, NAME:1 descending",
       {"GRP:1", "NAME:1", "D"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk = importedDatabase(GRP_NAME, {"bAnna", "bBob ", "aCarl"});
    std::vector<std::string> warnings;
    frontend::sortInBatch(disk, "T", {"NAME:4", "A"}, warnings);
    frontend::prepareHandoff(disk, "T", 80);
    Session session(disk);
    // Anna renamed Ann; then the answer.
    session.keyboard.press({ENTER, ENTER, BACKSPACE, ENTER});
    session.keyboard.press(c.answer);
    session.keyboard.type("q");
    session.run();
    EXPECT_EQ(c.listed, listed(session.last()));
    EXPECT_EQ(std::string("T: 3 records, 3 in the index; ") + c.status + "; index checks",
              trimmed(session.last().rows[STATUS]));
    EXPECT_EQ(sortedAgain(disk, GRP_NAME, c.order), disk.files);
  }
}

// An order file that is no order file, or one that describes another index, is said when the
// browser opens, and taken for no order: the first change asks.
TEST(BrowserOrder, AnOrderFileThatRecordsNoOrderForTheIndexIsSaid) {
  const struct {
    const char* what;
    std::string bytes;
    const char* note;
  } cases[] = {
      {"another program's file", "#!/bin/sh\nrm -rf /\n",
       "T.ORD is no order file of vellumo's (it has no end-of-file byte): the first change asks "
       "which order to keep"},
      {"a file for another index",
       textBlock("vellumo order\r\nindex 0000000000000000\r\nsort GRP:1 A\r\n"),
       "T.ORD describes another index than T.INX (written since by another program): the "
       "first change asks which order to keep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk = importedDatabase(GRP_NAME, {"bAnna", "bBob ", "aCarl"});
    std::vector<std::string> warnings;
    frontend::sortInBatch(disk, "T", {"NAME:4", "A"}, warnings);
    disk.files["T.ORD"] = c.bytes;
    Session session(disk);
    session.keyboard.press({ENTER, ENTER, BACKSPACE, ENTER});
    session.keyboard.press({ESCAPE});
    session.keyboard.type("q");
    session.run();
    EXPECT_EQ(c.note, messageOf(session.keyboard.screens[0]));
    EXPECT_EQ("T: 3 records, 3 in the index; worked out: NAME:4 ascending; index checks",
              trimmed(session.keyboard.screens[0].rows[STATUS]));
    EXPECT_TRUE(session.asked());
    EXPECT_EQ(c.bytes, disk.files["T.ORD"]);
  }
}

// An answer that `vellumo sort` would not take is said after it, and the question stays; Esc
// leaves the change unmade, Ctrl-C leaves the browser, nothing written either way.
TEST(BrowserOrder, NoChangeIsMadeInAnOrderNotGivenOrConfirmed) {
  const struct {
    const char* what;
    std::vector<Key> answer;
    const char* message;
    bool quits;
  } cases[] = {
      {"Esc",
       {Key(1, 'Z'), ESCAPE},
       "no order given to keep the index in: record 1 unchanged",
       false},
      {"Ctrl-C", {CTRL_C}, "", true},
      {"a refused answer, then Esc",
       {Key(1, 'Z'), ENTER, ESCAPE},
       "no order given to keep the index in: record 1 unchanged",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk = importedDatabase(GRP_NAME, {"bAnna", "bBob ", "aCarl"});
    std::vector<std::string> warnings;
    frontend::sortInBatch(disk, "T", {"NAME:4", "A"}, warnings);
    frontend::prepareHandoff(disk, "T", 80);
    const auto before = disk.files;
    Session session(disk);
    session.keyboard.press({ENTER, ENTER, BACKSPACE, ENTER});
    session.keyboard.press(c.answer);
    if (!c.quits) session.keyboard.type("q");
    const BrowseEnd end = session.run();
    EXPECT_EQ(before, disk.files);
    EXPECT_TRUE(disk.asideFiles().empty());
    if (!c.quits) {
      EXPECT_EQ(c.message, messageOf(session.last()));
    }
    EXPECT_EQ(c.quits, end.ctrlC);
  }
  // The refusal, on the line after the answer.
  fakes::FakeDisk disk = importedDatabase(GRP_NAME, {"bAnna", "bBob ", "aCarl"});
  std::vector<std::string> warnings;
  frontend::sortInBatch(disk, "T", {"NAME:4", "A"}, warnings);
  frontend::prepareHandoff(disk, "T", 80);
  Session session(disk);
  session.keyboard.press({ENTER, ENTER, BACKSPACE, ENTER, HOME, Key(1, 'X'), ENTER, ESCAPE});
  session.keyboard.type("q");
  session.run();
  const size_t refused = session.keyboard.screens.size() - 2;
  EXPECT_EQ(std::string(QUESTION) + "XNAME:4 A   (no field is named \"XNAME\")",
            messageOf(session.keyboard.screens[refused]));
}

}  // namespace
}  // namespace vellumo::browser
