/*
 * Turns a set of database names into summary rows, draws one page of them and lets the user pick
 * one. listDatabases does the loading up front, so the key loop in chooseDatabase works from those
 * summaries and does not reload a database. Cursor moves go through ListView, while
 * databaseListImage works out its page from the cursor alone. Both take the row count from the
 * same listRows call, so Page Up and Page Down step by what is on screen.
 */
#include "browser/database_list.h"

#include <algorithm>
#include <optional>

#include "base/file_layout.h"
#include "browser/browsed_database.h"
#include "browser/browser_screen.h"
#include "browser/list_view.h"
#include "frontend/database.h"
#include "frontend/front_end_error.h"

namespace vellumo::browser {

namespace {

constexpr const char* LIST_KEY_LINE = "Up Down PgUp PgDn Home End move  Enter open  q quit";

std::string rightAligned(const std::string& text, size_t width) {
  // The min stops the unsigned subtraction from wrapping round when the text is wider than its
  // column: "12" in 8 columns gets six blanks, a ten-character text gets none and stays whole.
  return std::string(width - std::min(width, text.size()), ' ') + text;
}

}  // namespace

std::vector<ListedDatabase> listDatabases(platform::Disk& disk,
                                          const std::vector<std::string>& names) {
  std::vector<ListedDatabase> listed;
  for (const std::string& name : names) {
    ListedDatabase entry;
    entry.name = name;
    // A failed load leaves the counts at 0 and puts the reason in problem, so that database still
    // has its row and the names after it are still read.
    try {
      const BrowsedDatabase database = loadDatabase(disk, name);
      entry.fields = database.db.fields.fieldCount;
      entry.records = static_cast<int>(database.db.records.size());
      entry.index = database.indexText();
    } catch (const frontend::FrontEndError& error) {
      entry.problem = error.line;
    }
    listed.push_back(entry);
  }
  return listed;
}

platform::ScreenImage databaseListImage(const ScreenSize& size,
                                        const std::vector<ListedDatabase>& databases, int cursor,
                                        const std::string& message) {
  platform::ScreenImage image = blankImage(size);
  putRow(image, STATUS_ROW, "The databases here: Enter opens the one under the cursor");
  putRow(image, NAMES_ROW, "  NAME       FIELDS  RECORDS  INDEX");
  const int pageRows = listRows(size, static_cast<int>(messageRows(message, size.columns).size()));
  // Integer division picks the page: with 10 rows a page, cursor 23 gives top 20. pageRows must
  // not be 0 here.
  const int top = cursor / pageRows * pageRows;
  for (int i = 0; i < pageRows && top + i < static_cast<int>(databases.size()); ++i) {
    const ListedDatabase& entry = databases[static_cast<size_t>(top + i)];
    std::string line(1, top + i == cursor ? static_cast<char>(CURSOR_MARK) : ' ');
    std::string name = entry.name;
    // Pads or cuts the name to nine columns. With the mark and a blank that makes 11, so the
    // numbers end under FIELDS at column 19 and under RECORDS at 28.
    name.resize(9, ' ');
    line += ' ' + name;
    if (entry.problem.empty()) {
      line += rightAligned(std::to_string(entry.fields), 8) +
              rightAligned(std::to_string(entry.records), 9) + "  " + entry.index;
    } else {
      line += "  cannot be read";
    }
    putRow(image, FIRST_LIST_ROW + i, line);
  }
  putFooter(image, message, LIST_KEY_LINE);
  return image;
}

std::optional<std::string> chooseDatabase(platform::Terminal& terminal,
                                          platform::Keyboard& keyboard,
                                          const std::vector<ListedDatabase>& databases,
                                          const std::string& note, const std::string& cursorOn) {
  ListView view;
  view.rowCount = static_cast<int>(databases.size());
  for (size_t i = 0; i < databases.size(); ++i)
    if (databases[i].name == cursorOn) view.cursor = static_cast<int>(i);
  std::string message = note;
  for (;;) {
    const ScreenSize size = layoutSize(terminal.windowSize());
    view.pageRows = listRows(size, static_cast<int>(messageRows(message, size.columns).size()));
    terminal.show(databaseListImage(size, databases, view.cursor, message));
    const platform::Key key = keyboard.next();
    // A resize only lays the screen out again; skipping the clear below keeps the message
    // standing.
    if (platform::isExtended(key, platform::SCAN_WINDOW_SIZE)) continue;
    message.clear();
    if (const std::optional<Move> step = moveOf(key)) {
      move(view, *step);
    } else if (platform::isCharacter(key, 'q') || platform::isCharacter(key, platform::CTRL_C)) {
      return std::nullopt;
    } else if (platform::isCharacter(key, platform::KEY_ENTER) && !databases.empty()) {
      const ListedDatabase& entry = databases[static_cast<size_t>(view.cursor)];
      if (entry.problem.empty()) return entry.name;
      message = entry.problem;
    } else {
      // Enter on an empty list ends here too, since there is no row to look up.
      message = "Enter opens a database, q leaves";
    }
  }
}

}  // namespace vellumo::browser
