// A line of text answered on the browser's message line after a prompt ("Find: ", "Go to
// record: ", the order to keep). A pure model, as RecordForm is: keys in, the text, its caret
// and a line saying why a key was refused out; the browser shows it and reads the keys.
// The text may start filled in. Typing puts a character in at the caret (those outside ASCII
// by their code page 437 byte, as a field takes them); Left, Right, Home and End move the
// caret; Backspace deletes before it, Delete at it; Enter takes the text, Escape cancels,
// Ctrl-C quits the browser. A paste goes in as its characters typed (line breaks as blanks,
// see platform::pastedCharacters), the first refusal said. Other keys do nothing.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "platform/keyboard.h"

namespace vellumo::browser {

enum class PromptResult { editing, take, cancel, quit };

class PromptLine {
 public:
  // The caret at the end of `text`. Requires: text.size() <= longest.
  PromptLine(std::string prompt, std::string text, size_t longest);

  PromptResult press(const platform::Key& key);

  const std::string& prompt() const { return prompt_; }
  const std::string& text() const { return text_; }
  size_t caret() const { return caret_; }
  // Why the last key was not taken ("at most 40 characters"), or empty.
  const std::string& refusal() const { return refusal_; }
  // Refuses the text taken with Enter, saying why, until the next key: the line goes on being
  // edited.
  void refuse(std::string why) { refusal_ = std::move(why); }

  // The message line in `width` columns: the prompt, the text (from as far on as shows the
  // caret, when the two are wider than the line), then the refusal in parentheses; and the
  // 1-based column of the terminal's cursor, at the caret.
  struct Shown {
    std::string line;
    int cursorColumn = 1;
  };
  Shown shown(int width) const;

 private:
  // Puts the character `key` types in at the caret when there is room; `refusal` says why not.
  void type(const platform::Key& key, std::string& refusal);

  std::string prompt_;
  std::string text_;
  size_t longest_;
  size_t caret_;
  std::string refusal_;
};

}  // namespace vellumo::browser
