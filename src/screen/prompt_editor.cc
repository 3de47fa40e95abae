#include "screen/prompt_editor.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "base/code_order.h"

namespace vellumo {

namespace {

constexpr char UNDERSCORE = '_';
constexpr std::string_view NOTICE = " Press (ENTER):";

// In character-code order an extended key ("\0" and a scan code) is below every ordinary
// one-character key.
bool withinSomeRange(std::string_view ranges, const platform::Key& key) {
  for (size_t i = 0; i + 1 < ranges.size(); i += 2) {
    if (!codeOrderLess(key, ranges.substr(i, 1)) && !codeOrderLess(ranges.substr(i + 1, 1), key))
      return true;
  }
  return false;
}

}  // namespace

void answerWithBeep(Console& console) {
  if (console.keyboard.keyWaiting())
    console.speaker.beepIfQuiet();
  else
    console.speaker.beep();
}

namespace {

platform::Key nextKey(Console& console) {
  // A real terminal shows the prompt only when painted; the wait for the key follows.
  console.screen.present();
  return console.keyboard.next();
}

}  // namespace

void clearPromptLine(TextScreen& screen) {
  screen.moveTo(PROMPT_ROW, 1);
  screen.write(std::string(PROMPT_COLUMNS, ' '));
  screen.moveTo(PROMPT_ROW, 1);
}

void editLine(EditRequest& request, Console& console) {
  clearPromptLine(console.screen);
  console.screen.moveTo(PROMPT_ROW, 1);
  console.screen.write(request.prompt);
  request.prompt = readAnswer(request, console);
  clearPromptLine(console.screen);
}

void editLineWithNotice(EditRequest& request, Console& console) {
  request.prompt += NOTICE;
  editLine(request, console);
}

std::string readAnswer(EditRequest& request, Console& console) {
  TextScreen& screen = console.screen;
  const int minimum = request.mode / 100;
  const int maximum = request.mode - 100 * minimum;
  request.mode = static_cast<int16_t>(maximum);

  std::string answer;
  const int fieldStart = screen.cursorColumn();
  screen.write(std::string(static_cast<size_t>(std::max(maximum, 0)), UNDERSCORE));
  screen.moveToColumn(fieldStart);

  // The order of the tests decides every key: a character inside a range is taken as a
  // character first, whatever code it has; only then do backspace and Enter count.
  for (;;) {
    platform::Key key = nextKey(console);
    if (static_cast<int>(answer.size()) < maximum && withinSomeRange(request.ranges, key)) {
      answer += key;
      screen.write(key);
      continue;
    }
    if (key.size() == 2 && static_cast<unsigned char>(key[1]) == platform::SCAN_LEFT)
      key = platform::Key(1, platform::KEY_BACKSPACE);
    if (key == platform::Key(1, platform::KEY_BACKSPACE) && !answer.empty()) {
      answer.pop_back();
      const int column = screen.cursorColumn() - 1;
      screen.moveToColumn(column);
      screen.write(std::string(1, UNDERSCORE));
      screen.moveToColumn(column);
      continue;
    }
    if (key != platform::Key(1, platform::KEY_ENTER)) {
      answerWithBeep(console);
      continue;
    }
    if (static_cast<int>(answer.size()) < minimum) {
      answerWithBeep(console);
      continue;
    }
    return answer;
  }
}

}  // namespace vellumo
