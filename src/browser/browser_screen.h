// The browser's screens as images for the terminal: the list, the form and the page of keys.
// Pure: each is made from the state it shows. Rows 2 to 25 hold everything, so that a window of
// 24 rows shows it all (see platform/ncurses_terminal.h); row 1 stays blank.
//
//   row 2       the status line: database, records, the order, whether the index checks
//   row 3       the field names (the list), or the form's title
//   rows 4-23   one record a line in the order listed, or one field a line (the form)
//   row 24      the message line: what a key did, or a question being answered
//   row 25      the key line
//
// A list line is the cursor's mark (code 16) or a blank, the record number right-aligned, a
// '*' for a record past the 2000th (in no index) or a blank, a blank, then the fields side by
// side, each in a column as wide as the field or its name, one blank between columns.
#pragma once

#include <string>
#include <vector>

#include "base/run_tables.h"
#include "browser/list_view.h"
#include "browser/record_form.h"
#include "platform/terminal.h"

namespace vellumo::browser {

inline constexpr int BROWSER_WIDTH = 80;
inline constexpr int STATUS_ROW = 2;
inline constexpr int NAMES_ROW = 3;
inline constexpr int FIRST_LIST_ROW = 4;
inline constexpr int LIST_ROWS = 20;
inline constexpr int MESSAGE_ROW = 24;
inline constexpr int KEY_ROW = 25;
inline constexpr unsigned char CURSOR_MARK = 16;  // a right-pointing triangle in code page 437

// The key line of the list.
inline constexpr const char* LIST_KEYS =
    "Enter edit  a add  d delete  / find  n next  g go to  s sort  ? keys  q quit";

// The fields side by side (without the prefix): the names, and a record's text.
std::string namesLine(const FieldTable& fields);
std::string recordLine(const FieldTable& fields, const std::string& recordText);

// Columns before the fields: the mark, the record number, the '*' and a blank.
int prefixWidth(int largestRecord);

struct ListScreen {
  std::string status;
  const FieldTable* fields = nullptr;
  const std::vector<std::string>* records = nullptr;  // records[r - 1] is record r's text
  const std::vector<int>* rows = nullptr;             // record numbers in the order listed
  const ListView* view = nullptr;
  std::string message;
};

platform::ScreenImage listImage(const ListScreen& screen);

// The form for record `record` (`adding`: a new record), its message on the message line and
// the terminal's cursor at the caret.
platform::ScreenImage formImage(const std::string& databaseName, int record, bool adding,
                                const RecordForm& form);

// Every key of the browser and the form.
platform::ScreenImage keysImage();

// A row of the image: `text` from column 1, cut to the width and filled with blanks.
std::string imageRow(const std::string& text, int width = BROWSER_WIDTH);

}  // namespace vellumo::browser
