// The databases of the current directory, for `vellumo` when no sort has passed control back:
// each with its fields, its records and whether its index checks, listed on a screen of the
// browser's layout, and Enter opens the one under the cursor.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "browser/browser_screen.h"
#include "platform/disk.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

namespace vellumo::browser {

struct ListedDatabase {
  std::string name;
  int fields = 0;
  int records = 0;
  std::string index;    // "checks", "not sorted yet", "does not check", "no index file"
  std::string problem;  // why it cannot be read, or empty
};

// What the list shows of each database (frontend::databaseNames gives their names), read under
// the directory hold.
std::vector<ListedDatabase> listDatabases(platform::Disk& disk,
                                          const std::vector<std::string>& names);

// The list's screen, laid out for a window of `size`, with the cursor on row `cursor` (0-based) and
// `message` on the message line.
platform::ScreenImage databaseListImage(const ScreenSize& size,
                                        const std::vector<ListedDatabase>& databases, int cursor,
                                        const std::string& message);

// Up, Down, Page Up, Page Down, Home and End move; Enter on a database that can be read
// returns its name; q and Ctrl-C return nothing. `note` stands on the message line until the
// first key; the cursor starts on the database named `cursorOn`, else on the first.
std::optional<std::string> chooseDatabase(platform::Terminal& terminal,
                                          platform::Keyboard& keyboard,
                                          const std::vector<ListedDatabase>& databases,
                                          const std::string& note = {},
                                          const std::string& cursorOn = {});

}  // namespace vellumo::browser
