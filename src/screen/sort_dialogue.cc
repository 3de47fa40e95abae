#include "screen/sort_dialogue.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/field_rules.h"
#include "base/number_text.h"
#include "screen/prompt_editor.h"

namespace vellumo {

namespace {

constexpr int LIST_ROWS = 22;  // field k stands in row (k mod 22) + 2
constexpr int LIST_COLUMN_WIDTH = 40;
constexpr int MARK_OFFSET = 18;  // the mark stands 18 columns right of the name
constexpr char MARK = '\x11';    // a left-pointing triangle in code page 437

int listRow(int k) { return k % LIST_ROWS + 2; }
int listColumn(int k) { return k / LIST_ROWS * LIST_COLUMN_WIDTH + 1; }

void showFieldList(const FieldTable& fields, TextScreen& screen) {
  for (int k = 1; k <= fields.fieldCount; ++k) {
    screen.moveTo(listRow(k), listColumn(k));
    screen.write(fields.fields[k].name);
    screen.lineEnd();
  }
}

// The answer holds one or two digits (the question allows nothing else), so its value is
// plain decimal.
int digitsValue(const std::string& answer) {
  int value = 0;
  for (char c : answer) value = value * 10 + (c - '0');
  return value;
}

// Asks "<magnitude>:LENGTH?" until the answer lies in 1 to `magnitude`.
// Requires: magnitude >= 1.
int askKeyLength(int magnitude, Console& console) {
  // The number text of a non-negative number; the magnitude of -32768 does not fit 16 bits.
  const std::string prompt = " " + std::to_string(magnitude) + ":LENGTH?";
  for (;;) {
    // One or two digits.
    EditRequest request{prompt, "09", 100 + static_cast<int>(MAX_KEY_LENGTH_DIGITS)};
    editLine(request, console);
    const int value = digitsValue(request.prompt);
    if (value >= 1 && value <= magnitude) return value;
  }
}

}  // namespace

SortSpec chooseSortFields(const FieldTable& fields, Console& console) {
  TextScreen& screen = console.screen;
  screen.clear();
  showFieldList(fields, screen);

  SortSpec spec;
  int j = 1;
  for (;;) {
    EditRequest request{"SORT FIELD #" + numberText(static_cast<int16_t>(j)) + ":",
                        NAME_ANSWER_RANGE, static_cast<int>(MAX_NAME_ANSWER)};
    editLine(request, console);
    if (request.prompt.empty()) {
      if (j > 1) break;
      // No sort field at all: start again at sort field 1; the list stays as it is.
      continue;
    }
    const int k = findField(fields, request.prompt);
    if (k == 0) {
      request.prompt = "NOT FOUND.";
      answerWithBeep(console);
      editLineWithNotice(request, console);
      continue;
    }
    const FieldEntry& field = fields.fields[k];
    // A header length may be negative; its magnitude is what can be taken. A length of 0
    // leaves no key length to give, so the field cannot be chosen at all.
    const int magnitude = keyLengthBound(field);
    if (magnitude == 0) {
      answerWithBeep(console);
      continue;
    }
    screen.moveTo(listRow(k), listColumn(k) + MARK_OFFSET);
    screen.write(std::string(1, MARK));
    screen.writeNumber(static_cast<int16_t>(j));

    const int keyLength = askKeyLength(magnitude, console);
    // Right-justification is asked for by the name alone (the answer is the field's name),
    // never by a negative header length.
    spec.fields[j] = sortFieldOf(field, keyLength);
    if (++j > MAX_SORT_FIELDS) break;
  }
  spec.count = static_cast<int16_t>(j - 1);
  return spec;
}

bool chooseDirection(Console& console) {
  console.screen.clear();
  EditRequest request{"Ascending or Descending(A or D):", "AAaaDDdd", 101};
  editLine(request, console);
  return !(request.prompt == "D" || request.prompt == "d");
}

}  // namespace vellumo
