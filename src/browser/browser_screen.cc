/*
 * Turns browser state into complete screen images, without touching a terminal or keeping state
 * between calls. The list, the form and the keys page each start from blankImage, fill rows
 * through putRow and end with putFooter, which stacks the message upward from the key line. Names
 * and record values share columnWidth and cell, so they line up with the offsets fieldColumns
 * gives. messageRows decides how many rows a message takes, and the page above must be sized with
 * that same count or the footer overwrites its last rows.
 */
#include "browser/browser_screen.h"

#include <algorithm>

#include "base/field_rules.h"
#include "platform/terminal.h"

namespace vellumo::browser {

namespace {

// The form's names take 20 columns, or as many as the longest name up to 40, so that names
// that begin alike stay apart and a value still has 31 columns or more.
constexpr size_t FORM_NAME_WIDTH = 20;
constexpr size_t LONGEST_FORM_NAME_WIDTH = 40;

// The form's keys, ending with what typing does now.
std::string formKeys(bool typesOver) {
  return std::string("Enter next/save  Tab Up Down field  Del BkSp  Esc cancel  Ins: ") +
         (typesOver ? "typing over" : "inserting");
}

// The wider of name and value decides: a field of length 3 with a 6-letter name takes 6 columns. A
// negative length counts as 0 before the cast, which would otherwise turn it into a huge width.
size_t columnWidth(const FieldEntry& field) {
  return std::max(field.name.size(), static_cast<size_t>(std::max<int16_t>(field.length, 0)));
}

// The result is exactly the column's width, cut on the right or padded on the side the field's
// justification asks for. Names pass through here too, so a heading sits on the same side as its
// values.
std::string cell(const FieldEntry& field, std::string text) {
  const size_t width = columnWidth(field);
  text.resize(std::min(text.size(), width));
  const std::string padding(width - text.size(), ' ');
  return rightJustified(field.name) ? padding + text : text + padding;
}

// startColumn counts from 1. The result has the field's full length even when the text ends early:
// startColumn 11 and length 5 on a 12-byte text give two bytes and three blanks.
std::string fieldOf(const FieldEntry& field, std::string_view recordText) {
  const size_t start = static_cast<size_t>(field.startColumn - 1);
  // A field wholly beyond the text is answered here, because substr throws for a start past the
  // end.
  if (start >= recordText.size()) return std::string(static_cast<size_t>(field.length), ' ');
  std::string text(recordText.substr(start, static_cast<size_t>(field.length)));
  text.resize(static_cast<size_t>(field.length), ' ');
  return text;
}

// Gives 1 for 0 too, so an empty database still gets a number column.
int digitsOf(int n) {
  int digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

// Text wider than the width comes back whole. The subtraction is done in int so that it can go
// below 0 and be held there.
std::string rightAligned(const std::string& text, int width) {
  return std::string(static_cast<size_t>(std::max(width - static_cast<int>(text.size()), 0)), ' ') +
         text;
}

}  // namespace

ScreenSize layoutSize(const platform::WindowSize& window) {
  return {std::max(window.columns, LEAST_COLUMNS), std::max(window.rows, platform::LEAST_ROWS)};
}

// With 10 columns, "one two three four" gives "one two" and "three four": the last blank at or
// before index 10 is at 7, and the 10 characters left fit a row.
std::vector<std::string> messageRows(const std::string& message, int columns) {
  const size_t width = static_cast<size_t>(columns);
  std::vector<std::string> rows;
  std::string rest = message;
  // Splitting stops one row short of the limit, so the row pushed after the loop is the last one
  // allowed and is cut if it is too long.
  while (rest.size() > width && static_cast<int>(rows.size()) + 1 < MOST_MESSAGE_ROWS) {
    // The last blank that still leaves the row's text within the width ends it.
    size_t cut = rest.rfind(' ', width);
    const bool atBlank = cut != std::string::npos && cut > 0;
    // A blank at index 0 does not count as a break, since it would give an empty row. The hard cut
    // drops no character, while a break at a blank swallows that blank.
    if (!atBlank) cut = width;
    rows.push_back(rest.substr(0, cut));
    rest.erase(0, atBlank ? cut + 1 : cut);
  }
  rows.push_back(rest.substr(0, std::min(rest.size(), width)));
  return rows;
}

// Takes off the two rows above the list, the message rows and the key line: 24 rows with a one-row
// message leave 20.
int listRows(const ScreenSize& size, int messageRowCount) {
  return size.rows - (FIRST_LIST_ROW - 1) - messageRowCount - 1;
}

platform::ScreenImage blankImage(const ScreenSize& size) {
  platform::ScreenImage image;
  image.width = size.columns;
  image.leastColumns = LEAST_COLUMNS;
  image.rows.assign(static_cast<size_t>(size.rows), imageRow("", size.columns));
  return image;
}

// The row must lie within 1 to the image's row count; it is not checked here. The whole row is
// replaced, so nothing of an earlier text stays behind it.
void putRow(platform::ScreenImage& image, int row, const std::string& text) {
  image.rows[static_cast<size_t>(row - 1)] = imageRow(text, image.width);
}

// On 24 rows a two-row message goes to rows 22 and 23 and the keys to row 24. An empty message
// still blanks one row.
void putFooter(platform::ScreenImage& image, const std::string& message, const std::string& keys) {
  const std::vector<std::string> lines = messageRows(message, image.width);
  const int keyRow = static_cast<int>(image.rows.size());
  const int first = keyRow - static_cast<int>(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) putRow(image, first + static_cast<int>(i), lines[i]);
  putRow(image, keyRow, keys);
}

std::string imageRow(const std::string& text, int width) {
  std::string row = text.substr(0, std::min(text.size(), static_cast<size_t>(width)));
  row.resize(static_cast<size_t>(width), ' ');
  return row;
}

std::string namesLine(const FieldTable& fields) {
  std::string line;
  for (int k = 1; k <= fields.fieldCount; ++k) {
    if (k > 1) line += ' ';
    line += cell(fields.fields[k], fields.fields[k].name);
  }
  return line;
}

// Must step as namesLine and recordLine do, the 1 being the blank between columns: widths 6 and 3
// give offsets 0 and 7.
std::vector<int> fieldColumns(const FieldTable& fields) {
  std::vector<int> columns;
  int at = 0;
  for (int k = 1; k <= fields.fieldCount; ++k) {
    columns.push_back(at);
    at += static_cast<int>(columnWidth(fields.fields[k])) + 1;
  }
  return columns;
}

std::string recordLine(const FieldTable& fields, std::string_view recordText) {
  std::string line;
  for (int k = 1; k <= fields.fieldCount; ++k) {
    if (k > 1) line += ' ';
    const FieldEntry& field = fields.fields[k];
    // A right-justified field under a longer name keeps its place on the right.
    line += cell(field, fieldOf(field, recordText));
  }
  return line;
}

// At least four digits are reserved, so the fields start at the same place up to record 9999: the
// prefix is 7 columns, and 8 from record 10000 on.
int prefixWidth(int largestRecord) { return 1 + std::max(digitsOf(largestRecord), 4) + 2; }

platform::ScreenImage listImage(const ListScreen& screen) {
  platform::ScreenImage image = blankImage(screen.size);
  const ListView& view = *screen.view;
  const std::vector<int>& rows = *screen.rows;
  const int largest = static_cast<int>(screen.records->size());
  const int prefix = prefixWidth(largest);
  // What remains of the prefix after the mark, the '*' column and the blank. Each list line must
  // fill exactly the prefix, or its fields shift against the names.
  const int numberWidth = prefix - 3;
  // Scrolling sideways drops the first view.left characters of the field part only, so mark and
  // record number stay in sight. A line that ends before that point shows as empty.
  const auto shownPart = [&](const std::string& line) {
    const size_t left = static_cast<size_t>(view.left);
    return left < line.size() ? line.substr(left) : std::string();
  };
  putRow(image, STATUS_ROW, screen.status);
  putRow(image, NAMES_ROW,
         std::string(static_cast<size_t>(prefix), ' ') + shownPart(namesLine(*screen.fields)));
  for (int i = 0; i < view.pageRows; ++i) {
    const int row = view.top + i;
    if (row >= static_cast<int>(rows.size())) break;
    // The row is a place in the listed order, while the number found there picks the record text,
    // so sorting changes only the rows vector.
    const int record = rows[static_cast<size_t>(row)];
    std::string line(1, row == view.cursor ? static_cast<char>(CURSOR_MARK) : ' ');
    line += rightAligned(std::to_string(record), numberWidth);
    line += record > MAX_RECORDS ? "* " : "  ";
    line +=
        shownPart(recordLine(*screen.fields, (*screen.records)[static_cast<size_t>(record - 1)]));
    putRow(image, FIRST_LIST_ROW + i, line);
  }
  putFooter(image, screen.message, screen.keys);
  return image;
}

platform::ScreenImage formImage(const ScreenSize& size, const std::string& databaseName, int record,
                                bool adding, const RecordForm& form) {
  platform::ScreenImage image = blankImage(size);
  putRow(image, STATUS_ROW,
         (adding ? "New record " : "Record ") + std::to_string(record) + " of " + databaseName);
  // The message is measured with the same width putFooter uses, so the page of fields ends just
  // above it. Even three message rows leave 18 field rows on a 24-row screen, so the division
  // below never meets 0.
  const int pageRows =
      listRows(size, static_cast<int>(messageRows(form.message(), size.columns).size()));
  const std::vector<FormField>& fields = form.fields();
  const int count = static_cast<int>(fields.size());
  // The window of fields moves by whole pages, so the field under the caret is on it.
  const int top = form.current() / pageRows * pageRows;
  size_t nameWidth = FORM_NAME_WIDTH;
  for (const FormField& field : fields) nameWidth = std::max(nameWidth, field.name.size());
  nameWidth = std::min(nameWidth, LONGEST_FORM_NAME_WIDTH);
  // The value starts here (1-based): the mark, the name, its length in parentheses.
  const int valueColumn = 1 + 1 + static_cast<int>(nameWidth) + 1 + 7 + 1;
  // With names 20 wide the value starts at column 31, which leaves 50 columns of an 80-column
  // window.
  const int shown = size.columns - valueColumn + 1;
  for (int i = 0; i < pageRows && top + i < count; ++i) {
    const int k = top + i;
    const FormField& field = fields[static_cast<size_t>(k)];
    const bool current = k == form.current();
    std::string line(1, current ? static_cast<char>(CURSOR_MARK) : ' ');
    std::string name = field.name.substr(0, nameWidth);
    name.resize(nameWidth, ' ');
    // Seven columns hold the length with its parentheses, right-aligned so that the values start
    // in one column.
    line += name + ' ' + rightAligned("(" + std::to_string(field.length) + ")", 7) + ' ';
    // The value and an underscore for every character the field can take more, as the
    // module's questions show their room.
    std::string box =
        field.value + std::string(static_cast<size_t>(std::max(
                                      field.length - static_cast<int>(field.value.size()), 0)),
                                  '_');
    // One column more than the field, so the caret can stand after a full one.
    box += ' ';
    // Only the current field scrolls, and just far enough to keep the caret on the last column:
    // with 50 columns shown, caret 50 gives left 1 and cursor column 31 + 50 - 1 = 80.
    int left = 0;
    if (current && form.caret() >= shown) left = form.caret() - shown + 1;
    line += box.substr(static_cast<size_t>(std::min<int>(left, static_cast<int>(box.size()))));
    putRow(image, FIRST_LIST_ROW + i, line);
    if (current) {
      image.cursorRow = FIRST_LIST_ROW + i;
      image.cursorColumn = valueColumn + form.caret() - left;
      image.cursorShown = true;
    }
  }
  putFooter(image, form.message(), formKeys(form.typesOver()));
  // The position must agree with the first message row putFooter used, so it is worked out from
  // the same messageRows count.
  if (form.messageCharacter() != 0) {
    // The message begins on its first row with the stand-in for the character.
    const int firstRow =
        size.rows - static_cast<int>(messageRows(form.message(), size.columns).size());
    image.otherCharacters.push_back({firstRow, 1, form.messageCharacter()});
  }
  return image;
}

platform::ScreenImage keysImage(const ScreenSize& size, const std::string& keyRoom) {
  platform::ScreenImage image = blankImage(size);
  const std::string lines[] = {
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
      "                               (" + keyRoom + ")",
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
  };
  // The 22 lines fill rows 1 to 22, and the footer takes rows 23 and 24 of the smallest screen.
  // One more line would be overwritten there by the blank message row.
  int row = STATUS_ROW;
  for (const std::string& line : lines) putRow(image, row++, line);
  putFooter(image, "", "Any key goes back to the list");
  return image;
}

}  // namespace vellumo::browser
