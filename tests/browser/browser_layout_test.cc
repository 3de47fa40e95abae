// The browser's screens laid out for the window it has, through the fakes: whole screens at
// 80x24, 100x30 and 160x40, and a change of the window's size while the browser waits for a
// key. The rows expected are written out here from the layout the browser documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browser.h"
#include "fakes/fake_disk.h"
#include "fakes/fake_sort_module.h"
#include "fakes/fake_terminal.h"
#include "fakes/fixture_bytes.h"
#include "fakes/scripted_keyboard.h"
#include "platform/keyboard.h"

namespace vellumo::browser {
namespace {

using platform::extendedKey;
using platform::Key;

const Key RESIZED = extendedKey(platform::SCAN_WINDOW_SIZE);
const Key ENTER(1, '\r');

const char* const LIST_KEY_LINE =
    "Enter edit  a add  d delete  / find  n next  g go to  s sort  ? keys  q quit";
const char* const FORM_KEY_LINE =
    "Enter next/save  Tab Up Down field  Del BkSp  Esc cancel  Ins: inserting";

std::string padded(const std::string& text, size_t width) {
  return text + std::string(width - text.size(), ' ');
}

std::string rightAligned(const std::string& text, size_t width) {
  return std::string(width - text.size(), ' ') + text;
}

// L: NAME 20, CITY 15, AGE# 3, NOTE 40, ZIP 5, 40 records, an index with no entries yet. The
// fields side by side take 88 columns, 95 with the record numbers: cut at 80 columns, whole in
// 100 and 160.
struct Record {
  std::string name, city, age, note, zip;
};

Record recordNumber(int r) {
  const std::string n = (r < 10 ? "0" : "") + std::to_string(r);
  return {"Name " + n, "City " + std::string(1, static_cast<char>('A' + r % 7)),
          std::to_string(r + 17), "the note of record " + n, std::to_string(10000 + r * 37)};
}

fakes::FakeDisk longDatabase() {
  fakes::FakeDisk disk;
  disk.files["L.HDR"] =
      fakes::textBlock("\"NAME\",20\r\n\"CITY\",15\r\n\"AGE#\",3\r\n\"NOTE\",40\r\n\"ZIP\",5\r\n");
  std::string data;
  for (int r = 1; r <= 40; ++r) {
    const Record record = recordNumber(r);
    data += padded(record.name, 20) + padded(record.city, 15) + rightAligned(record.age, 3) +
            padded(record.note, 40) + padded(record.zip, 5) + ' ';
  }
  disk.files["L.DTA"] = data + "\\" + std::string(83, ' ');
  disk.files["L.INX"] = "\\" + std::string(13, ' ');
  return disk;
}

// A list row: the mark or a blank, the number in four columns, two blanks, the fields in
// columns of 20, 15, 4 (AGE# under its longer name, on the right), 40 and 5.
std::string listRow(bool cursor, int r) {
  const Record record = recordNumber(r);
  return std::string(cursor ? "\x10" : " ") + rightAligned(std::to_string(r), 4) + "  " +
         padded(record.name, 20) + " " + padded(record.city, 15) + " " +
         rightAligned(record.age, 4) + " " + padded(record.note, 40) + " " + padded(record.zip, 5);
}

// `text` as a row of a window `columns` wide: cut there, or filled with blanks.
std::string windowRow(const std::string& text, int columns) {
  return padded(text.substr(0, std::min(text.size(), static_cast<size_t>(columns))),
                static_cast<size_t>(columns));
}

std::vector<std::string> windowRows(std::vector<std::string> rows, int columns) {
  for (std::string& row : rows) row = windowRow(row, columns);
  return rows;
}

// The whole list in a window of `columns` by `rows`, the cursor on record 1.
std::vector<std::string> listScreen(int columns, int rows) {
  std::vector<std::string> screen = {
      "L: 40 records, 0 in the index; record order; not sorted yet",
      "       NAME                 CITY            AGE# NOTE                                     "
      "ZIP"};
  for (int r = 1; r <= rows - 4; ++r) screen.push_back(listRow(r == 1, r));
  screen.push_back("L is not sorted yet: the records are in record order (s sorts)");
  screen.push_back(LIST_KEY_LINE);
  return windowRows(screen, columns);
}

// The form on record 1 in that window, the caret at the end of NAME.
std::vector<std::string> formScreen(int columns, int rows) {
  const Record record = recordNumber(1);
  const auto line = [](bool current, const std::string& name, int length,
                       const std::string& value) {
    return std::string(current ? "\x10" : " ") + padded(name, 20) + " " +
           rightAligned("(" + std::to_string(length) + ")", 7) + " " + value +
           std::string(static_cast<size_t>(length) - value.size(), '_');
  };
  std::vector<std::string> screen = {"Record 1 of L",
                                     "",
                                     line(true, "NAME", 20, record.name),
                                     line(false, "CITY", 15, record.city),
                                     line(false, "AGE#", 3, record.age),
                                     line(false, "NOTE", 40, record.note),
                                     line(false, "ZIP", 5, record.zip)};
  screen.resize(static_cast<size_t>(rows - 1));
  screen.push_back(FORM_KEY_LINE);
  return windowRows(screen, columns);
}

TEST(BrowserLayout, TheListAndTheFormFillTheWindow) {
  const struct {
    int columns;
    int rows;
  } sizes[] = {{80, 24}, {100, 30}, {160, 40}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    fakes::FakeDisk disk = longDatabase();
    fakes::FakeTerminal terminal;
    terminal.window = {size.columns, size.rows};
    fakes::ScriptedKeyboard keyboard(terminal);
    keyboard.press({ENTER, Key(1, '\x1b')});
    keyboard.type("q");
    fakes::FakeSortModule sorter(terminal);
    browse(terminal, keyboard, disk, sorter, "L");
    ASSERT_EQ(3u, keyboard.screens.size());
    const platform::ScreenImage& list = keyboard.screens[0];
    EXPECT_EQ(size.columns, list.width);
    EXPECT_EQ(80, list.columnsNeeded());
    EXPECT_EQ(listScreen(size.columns, size.rows), list.rows);
    const platform::ScreenImage& form = keyboard.screens[1];
    EXPECT_EQ(formScreen(size.columns, size.rows), form.rows);
    EXPECT_EQ(3, form.cursorRow);
    EXPECT_EQ(31 + 7, form.cursorColumn);
    // Esc: the list again, the message saying what it did.
    std::vector<std::string> back = listScreen(size.columns, size.rows);
    back[static_cast<size_t>(size.rows - 2)] = windowRow("record 1 unchanged", size.columns);
    EXPECT_EQ(back, keyboard.screens[2].rows);
  }
}

// The page of keys at 80x24, the least window: every line of it above the key line.
TEST(BrowserLayout, ThePageOfKeysFitsTheLeastWindow) {
  fakes::FakeDisk disk = longDatabase();
  fakes::FakeTerminal terminal;
  fakes::ScriptedKeyboard keyboard(terminal);
  keyboard.type("?xq");
  fakes::FakeSortModule sorter(terminal);
  browse(terminal, keyboard, disk, sorter, "L");
  std::vector<std::string> expected = {
      "The keys of the browser",
      "",
      "  Up Down PgUp PgDn Home End   move the cursor",
      "  Left Right                   scroll a record wider than the window by fields",
      "  g                            go to a record by its number",
      "  Enter                        edit the record under the cursor",
      "  a                            add a record after the last one",
      "  d                            delete the record under the cursor",
      "  /                            find a text in any field (letters without case)",
      "  n                            find the next record holding it",
      "  s                            sort the records with the sort module's dialogue",
      "                               (any key lengths fit)",
      "  ?                            this page",
      "  q  Ctrl-C                    leave the browser",
      "",
      "In the form",
      "",
      "  characters Left Right Home End Backspace Delete   edit the field",
      "  Insert                       switch between inserting and typing over",
      "  Tab Down  (Up Shift-Tab)     the next field (the one before)",
      "  Enter                        the next field; on the last one, save",
      "  Esc                          leave the form without a change",
      "",
      "Any key goes back to the list"};
  EXPECT_EQ(windowRows(expected, 80), keyboard.screens[1].rows);
}

// The window made larger and smaller while the browser waits for a key: each time the list
// is laid out again at once for the new size, the cursor where it was. A window smaller than
// 80x24 gets the screen of 80x24 (the terminal shows the size needed in its place).
TEST(BrowserLayout, AChangeOfTheWindowsSizeLaysTheScreenOutAgain) {
  fakes::FakeDisk disk = longDatabase();
  fakes::FakeTerminal terminal;
  fakes::ScriptedKeyboard keyboard(terminal);
  const struct {
    int columns;
    int rows;
    int shownColumns;
    int shownRows;
  } steps[] = {{160, 40, 160, 40}, {100, 30, 100, 30}, {60, 20, 80, 24}, {80, 24, 80, 24}};
  for (const auto& step : steps) {
    keyboard.beforeNextKey([&terminal, step] { terminal.window = {step.columns, step.rows}; });
    keyboard.press(RESIZED);
  }
  keyboard.type("q");
  fakes::FakeSortModule sorter(terminal);
  browse(terminal, keyboard, disk, sorter, "L");
  ASSERT_EQ(5u, keyboard.screens.size());
  EXPECT_EQ(listScreen(80, 24), keyboard.screens[0].rows);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(listScreen(steps[i].shownColumns, steps[i].shownRows), keyboard.screens[i + 1].rows)
        << steps[i].columns << "x" << steps[i].rows;
}

// A resize while a question waits changes nothing but the layout: the question, its answer so
// far and the form's values stay as they were.
TEST(BrowserLayout, AChangeOfSizeAnswersNoQuestion) {
  fakes::FakeDisk disk = longDatabase();
  const fakes::FakeDisk before = disk;
  fakes::FakeTerminal terminal;
  fakes::ScriptedKeyboard keyboard(terminal);
  const auto resize = [&](int columns, int rows) {
    keyboard.beforeNextKey([&terminal, columns, rows] { terminal.window = {columns, rows}; });
    keyboard.press(RESIZED);
  };
  keyboard.type("d");
  resize(100, 30);
  keyboard.type("y");  // deletes record 1
  keyboard.type("/No");
  resize(80, 24);
  keyboard.type("te\r");
  keyboard.press(ENTER);
  keyboard.type("X");
  resize(160, 40);
  keyboard.press(Key(1, '\x1b'));
  keyboard.type("q");
  fakes::FakeSortModule sorter(terminal);
  browse(terminal, keyboard, disk, sorter, "L");
  ASSERT_EQ(15u, keyboard.screens.size());
  const auto message = [&](size_t screen) {
    const platform::ScreenImage& image = keyboard.screens[screen];
    std::string row = image.rows[image.rows.size() - 2];
    return row.erase(row.find_last_not_of(' ') + 1);
  };
  // The screen when each key was asked for: a resize comes between the one shown before it
  // and the same laid out again.
  EXPECT_EQ("Delete record 1? (y/n)", message(2));
  EXPECT_EQ(30u, keyboard.screens[2].rows.size());
  EXPECT_EQ("record 1 deleted", message(3));
  EXPECT_EQ("Find: No", message(7));
  EXPECT_EQ(24u, keyboard.screens[7].rows.size());
  EXPECT_EQ(23, keyboard.screens[7].cursorRow);
  EXPECT_EQ(9, keyboard.screens[7].cursorColumn);
  // The records moved up: the find goes from record 1 (Name 02) to record 2 (Name 03).
  EXPECT_EQ("found \"Note\"", message(10));
  const platform::ScreenImage& form = keyboard.screens[13];
  EXPECT_EQ(40u, form.rows.size());
  EXPECT_EQ(std::string("\x10") + padded("NAME", 20) + "    (20) Name 03X" + std::string(12, '_'),
            form.rows[2].substr(0, 50));
  EXPECT_EQ("record 2 unchanged", message(14));
  // Records 2 to 40 are records 1 to 39 now, then the end marker.
  EXPECT_EQ(before.files.at("L.DTA").substr(84, 39 * 84),
            disk.files.at("L.DTA").substr(0, 39 * 84));
  EXPECT_EQ(39u * 84, disk.files.at("L.DTA").find('\\'));
}

}  // namespace
}  // namespace vellumo::browser
