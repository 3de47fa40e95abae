#include "browser/database_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_disk.h"
#include "fakes/fake_terminal.h"
#include "fakes/fixture_bytes.h"
#include "fakes/scripted_keyboard.h"

namespace vellumo::browser {
namespace {

using fakes::textBlock;

// A row of blanks only comes back empty: find_last_not_of then gives npos, and npos + 1 wraps to
// 0, so the erase starts at the first character.
std::string trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// P: two fields, three records, an index in record order; Q: one field, no index entries;
// R: a header without its data file.
fakes::FakeDisk threeDatabases() {
  fakes::FakeDisk disk;
  disk.files["P.HDR"] = textBlock("\"NAME\",4\r\n\"AGE#\",2\r\n");
  // Records take 7 bytes, the field lengths 4 + 2 and one byte more. Index records take 8: two
  // characters per field and a four-digit record number.
  disk.files["P.DTA"] = "ZED 42 BEA 19 ANN  7 \\      ";
  disk.files["P.INX"] = "ZE420001BE190002AN 70003\\       ";
  disk.files["Q.HDR"] = textBlock("\"CITY\",3\r\n");
  disk.files["Q.DTA"] = "Oslo\\   ";
  disk.files["Q.INX"] = "\\     ";
  disk.files["R.HDR"] = textBlock("\"CITY\",3\r\n");
  return disk;
}

TEST(DatabaseList, EachDatabaseShowsItsFieldsRecordsAndIndex) {
  fakes::FakeDisk disk = threeDatabases();
  const std::vector<ListedDatabase> listed = listDatabases(disk, {"P", "Q", "R"});
  const platform::ScreenImage image = databaseListImage({80, 24}, listed, 1, "");
  ASSERT_EQ(24u, image.rows.size());
  const std::vector<std::string> expected = {
      "The databases here: Enter opens the one under the cursor",
      "  NAME       FIELDS  RECORDS  INDEX", "  P               2        3  index checks",
      "\x10 Q               1        1  not sorted yet", "  R          cannot be read"};
  for (size_t r = 0; r < expected.size(); ++r)
    EXPECT_EQ(expected[r], trimmed(image.rows[r])) << "row " << r + 1;
  EXPECT_EQ("Up Down PgUp PgDn Home End move  Enter open  q quit", trimmed(image.rows[23]));
}

TEST(DatabaseList, EnterOpensTheOneUnderTheCursorAndQLeaves) {
  fakes::FakeDisk disk = threeDatabases();
  const std::vector<ListedDatabase> listed = listDatabases(disk, {"P", "Q", "R"});
  const struct {
    std::string keys;
    std::optional<std::string> chosen;
  } cases[] = {
      {"\r", "P"}, {"^P\r", "Q"}, {"^O^H\r", "Q"}, {"q", std::nullopt}, {"\x03", std::nullopt}};
  for (const auto& c : cases) {
    fakes::FakeTerminal terminal;
    fakes::ScriptedKeyboard keyboard;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      // '^' and a letter: the extended key of that scan code (P is Down, H is Up, O is End).
      if (c.keys[i] == '^') {
        keyboard.press(platform::extendedKey(static_cast<unsigned char>(c.keys[++i])));
      } else {
        keyboard.type(std::string(1, c.keys[i]));
      }
    }
    EXPECT_EQ(c.chosen, chooseDatabase(terminal, keyboard, listed)) << c.keys;
  }
  // R cannot be read: Enter says why and waits for another key.
  fakes::FakeTerminal terminal;
  fakes::ScriptedKeyboard keyboard;
  keyboard.press(platform::extendedKey(platform::SCAN_END));
  keyboard.type("\rq");
  EXPECT_EQ(std::nullopt, chooseDatabase(terminal, keyboard, listed));
  EXPECT_EQ("R.DTA not found", trimmed(terminal.last.rows[22]));
}

}  // namespace
}  // namespace vellumo::browser
