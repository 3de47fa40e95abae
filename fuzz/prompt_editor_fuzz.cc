// The prompt-line editor's key loop over arbitrary keys, ranges, prompts and lengths. Before
// every key it waits for, row 25 shows the prompt, the answer so far up to the cursor, then
// underscores to the end of the field and blanks to column 39; every character of the answer
// lies in a range; nothing outside row 25, columns 1 to 39, ever changes. A returned answer
// is the one shown, of allowed length, with the prompt line blank behind it. The keys end
// when the input does: the keyboard then ends the edit with an exception of its own.
//
// Input: width bit, prompt length, maximum, minimum, ranges length, the ranges, the prompt,
// then the keys (a zero byte and the next byte make an extended key).
// Prompt and field together end by column 39, as every prompt of the system does. Range and
// prompt characters are kept out of the control codes: a character inside a range is echoed
// whatever its code, so a range holding Enter would end the line, which no range of the
// system does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fakes/counting_speaker.h"
#include "fuzz/fuzz_support.h"
#include "platform/keyboard.h"
#include "screen/console.h"
#include "screen/prompt_editor.h"
#include "screen/text_screen.h"

using namespace vellumo;

namespace {

struct KeysRanOut {};

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return position_ == size_; }
  uint8_t byte() { return empty() ? 0 : data_[position_++]; }
  // A character of code 32 to 255.
  char printable() {
    const uint8_t b = byte();
    return static_cast<char>(b < 32 ? b + 32 : b);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

struct Edit {
  std::string prompt;
  std::string ranges;
  int maximum = 0;
};

bool inSomeRange(const std::string& ranges, unsigned char c) {
  for (size_t i = 0; i + 1 < ranges.size(); i += 2) {
    if (static_cast<unsigned char>(ranges[i]) <= c &&
        c <= static_cast<unsigned char>(ranges[i + 1]))
      return true;
  }
  return false;
}

// What the screen must keep: every row but the prompt line's first 39 columns.
bool outsidePromptLineKept(const TextScreen& screen, const TextScreen& before) {
  for (int r = 1; r < PROMPT_ROW; ++r)
    if (screen.row(r) != before.row(r)) return false;
  return screen.row(PROMPT_ROW).substr(PROMPT_COLUMNS) ==
         before.row(PROMPT_ROW).substr(PROMPT_COLUMNS);
}

// Hands out the keys of the input and checks the prompt line before each one.
class CheckingKeyboard : public platform::Keyboard {
 public:
  CheckingKeyboard(Input& input, const TextScreen& screen) : input_(input), screen_(screen) {}

  void begin(const Edit& edit) { edit_ = &edit; }
  const std::string& shownAnswer() const { return shown_; }

  platform::Key next() override {
    checkPromptLine();
    if (input_.empty()) throw KeysRanOut{};
    const char c = static_cast<char>(input_.byte());
    if (c != 0) return platform::Key(1, c);
    if (input_.empty()) throw KeysRanOut{};
    return platform::extendedKey(input_.byte());
  }

 private:
  void checkPromptLine() {
    const Edit& edit = *edit_;
    // The rest of the screen is compared only when the keys run out and after each edit:
    // comparing it before every key would slow the search down tenfold.
    fuzz::require(screen_.cursorRow() == PROMPT_ROW, "the cursor stays on the prompt line");
    const std::string& line = screen_.row(PROMPT_ROW);
    const int fieldStart = static_cast<int>(edit.prompt.size()) + 1;
    const int column = screen_.cursorColumn();
    fuzz::require(column >= fieldStart && column <= fieldStart + edit.maximum,
                  "the cursor stays in the field");
    fuzz::require(line.compare(0, edit.prompt.size(), edit.prompt) == 0, "the prompt is shown");
    shown_ = line.substr(edit.prompt.size(), static_cast<size_t>(column - fieldStart));
    for (char c : shown_)
      fuzz::require(inSomeRange(edit.ranges, static_cast<unsigned char>(c)),
                    "every answer character lies in a range");
    const size_t fieldEnd = static_cast<size_t>(fieldStart - 1 + edit.maximum);
    for (size_t i = static_cast<size_t>(column - 1); i < fieldEnd; ++i)
      fuzz::require(line[i] == '_', "underscores after the answer");
    for (size_t i = fieldEnd; i < static_cast<size_t>(PROMPT_COLUMNS); ++i)
      fuzz::require(line[i] == ' ', "blanks after the field");
  }

  Input& input_;
  const TextScreen& screen_;
  const Edit* edit_ = nullptr;
  std::string shown_;
};

// Marks every row but its last cell (writing there would end the line, and scroll at the
// bottom), so that any change shows.
TextScreen markedScreen(int width) {
  TextScreen screen(width);
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    std::string marks;
    for (int c = 1; c < width; ++c) marks += static_cast<char>('a' + (r + c) % 26);
    screen.moveTo(r, 1);
    screen.write(marks);
  }
  screen.moveTo(3, 5);
  return screen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input(data, size);
  const int width = (input.byte() & 1) ? 40 : 80;
  Edit edit;
  const int promptLength = input.byte() % (PROMPT_COLUMNS + 1);
  edit.maximum = input.byte() % (PROMPT_COLUMNS + 1 - promptLength);
  const int minimum = input.byte() % (edit.maximum + 2);  // one more than the maximum: never ends
  const int rangesLength = input.byte() % 16;
  for (int i = 0; i < rangesLength; ++i) edit.ranges += input.printable();
  for (int i = 0; i < promptLength; ++i) edit.prompt += input.printable();

  static const TextScreen marked40 = markedScreen(40);
  static const TextScreen marked80 = markedScreen(80);
  const TextScreen& before = width == 40 ? marked40 : marked80;
  TextScreen screen = before;
  CheckingKeyboard keyboard(input, screen);
  fakes::CountingSpeaker speaker;
  Console console{screen, keyboard, speaker};

  EditRequest request{edit.prompt, edit.ranges, static_cast<int16_t>(100 * minimum + edit.maximum)};
  int least = minimum;
  for (;;) {
    keyboard.begin(edit);
    try {
      editLine(request, console);
    } catch (const KeysRanOut&) {
      fuzz::require(outsidePromptLineKept(screen, before), "only the prompt line changes");
      return 0;
    }
    const std::string& answer = request.prompt;
    fuzz::require(answer == keyboard.shownAnswer(), "the answer is the one shown");
    fuzz::require(
        static_cast<int>(answer.size()) >= least && static_cast<int>(answer.size()) <= edit.maximum,
        "the answer's length is allowed");
    fuzz::require(request.ranges == edit.ranges && request.mode == edit.maximum,
                  "the ranges stay, the mode keeps the maximum alone");
    fuzz::require(
        screen.row(PROMPT_ROW).substr(0, PROMPT_COLUMNS) == std::string(PROMPT_COLUMNS, ' '),
        "the prompt line is blank afterwards");
    fuzz::require(screen.cursorRow() == PROMPT_ROW && screen.cursorColumn() == 1,
                  "the cursor ends at row 25, column 1");
    fuzz::require(outsidePromptLineKept(screen, before), "only the prompt line changes");
    // The next edit asks again with what the request carries: a minimum of 0.
    request.prompt = edit.prompt;
    least = 0;
  }
}
