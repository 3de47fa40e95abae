// The browser's screens as images for the terminal: the list, the form and the page of keys,
// each laid out for the window it is shown in (80 by 24 at least; a smaller window shows the
// size needed, see platform/ncurses_terminal.h). Pure: each is made from the state it shows.
//
//   row 1            the status line: database, records, the order, whether the index checks;
//                    or the form's title
//   row 2            the field names (the list), or blank (the form)
//   rows 3 to M-1    one record a line in the order listed, or one field a line (the form)
//   rows M to R-1    the message line: what a key did, or a question being answered; a
//                    message wider than the window takes up to three rows, from below
//   row R            the key line (R: the window's last row)
//
// A list line is the cursor's mark (code 16) or a blank, the record number right-aligned, a
// '*' for a record past the 2000th (in no index) or a blank, a blank, then the fields side by
// side, each in a column as wide as the field or its name, one blank between columns. Lines are
// cut only at the window's right edge.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/run_tables.h"
#include "browser/list_view.h"
#include "browser/record_form.h"
#include "dbfiles/data_image.h"
#include "platform/terminal.h"

namespace vellumo::browser {

inline constexpr int LEAST_COLUMNS = 80;
inline constexpr int STATUS_ROW = 1;
inline constexpr int NAMES_ROW = 2;
inline constexpr int FIRST_LIST_ROW = 3;
inline constexpr int MOST_MESSAGE_ROWS = 3;
inline constexpr unsigned char CURSOR_MARK = 16;  // a right-pointing triangle in code page 437

// The size a screen is laid out for: the window's, but never below 80 by 24.
struct ScreenSize {
  int columns = LEAST_COLUMNS;
  int rows = platform::LEAST_ROWS;
};
ScreenSize layoutSize(const platform::WindowSize& window);

// The message as the rows it takes, each at most `columns` wide: broken at blanks, a word
// wider than a row cut, at most MOST_MESSAGE_ROWS of them (the last one cut); one row, blank,
// for no message.
std::vector<std::string> messageRows(const std::string& message, int columns);
// The rows left between the names row and the message for `messageRowCount` message rows.
int listRows(const ScreenSize& size, int messageRowCount);

// The key line of the list, and the one shown over it while a line is typed on the message
// line (find, go to, the order to keep) or a question waits for its answer.
inline constexpr const char* LIST_KEYS =
    "Enter edit  a add  d delete  / find  n next  g go to  s sort  ? keys  q quit";
inline constexpr const char* PROMPT_KEYS =
    "Enter take it  Esc cancel  Left Right Home End BkSp Del edit  Ctrl-C quit";
inline constexpr const char* DELETE_QUESTION_KEYS = "y delete it  any other key keeps it";
inline constexpr const char* SORT_QUESTION_KEYS = "Enter start the sort  Esc go back";

// The fields side by side (without the prefix): the names, and a record's text.
std::string namesLine(const FieldTable& fields);
std::string recordLine(const FieldTable& fields, std::string_view recordText);
// Where each field's column begins in those lines (0-based), field 1 first.
std::vector<int> fieldColumns(const FieldTable& fields);

// Columns before the fields: the mark, the record number, the '*' and a blank.
int prefixWidth(int largestRecord);

struct ListScreen {
  ScreenSize size;
  std::string status;
  const FieldTable* fields = nullptr;
  const DataImage* records = nullptr;      // records[r - 1] is record r's text
  const std::vector<int>* rows = nullptr;  // record numbers in the order listed
  const ListView* view = nullptr;
  std::string message;
  const char* keys = LIST_KEYS;  // the key line
};

// Requires: the view's pageRows is listRows(size, messageRows(message, columns).size()).
platform::ScreenImage listImage(const ListScreen& screen);

// The form for record `record` (`adding`: a new record), its message on the message line and
// the terminal's cursor at the caret.
platform::ScreenImage formImage(const ScreenSize& size, const std::string& databaseName, int record,
                                bool adding, const RecordForm& form);

// Every key of the browser and the form; `keyRoom` says under `s` how long a sort's keys may
// be.
platform::ScreenImage keysImage(const ScreenSize& size, const std::string& keyRoom);

// A blank image of that size, laid out for the browser (80 columns needed).
platform::ScreenImage blankImage(const ScreenSize& size);
// A row of the image: `text` from column 1, cut to the width and filled with blanks.
std::string imageRow(const std::string& text, int width);
// Puts `text` on row `row` (1-based) of the image, as imageRow makes it.
void putRow(platform::ScreenImage& image, int row, const std::string& text);
// Puts the message on its rows, above the key line, and `keys` on the key line.
void putFooter(platform::ScreenImage& image, const std::string& message, const std::string& keys);

}  // namespace vellumo::browser
