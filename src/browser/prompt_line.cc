/*
 * Edits one line of text behind a fixed prompt. press applies a key and tells the caller whether
 * to go on, take the text, cancel or quit; characters go through type, which enforces the length
 * limit. A refused character leaves its reason in refusal_, which shown adds to the line until the
 * next key clears it.
 */
#include "browser/prompt_line.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <utility>

#include "browser/record_form.h"

namespace vellumo::browser {

using platform::CTRL_C;
using platform::isCharacter;
using platform::isExtended;

PromptLine::PromptLine(std::string prompt, std::string text, size_t longest)
    : prompt_(std::move(prompt)), text_(std::move(text)), longest_(longest), caret_(text_.size()) {
  assert(text_.size() <= longest_);
}

PromptResult PromptLine::press(const platform::Key& key) {
  refusal_.clear();
  if (platform::isPaste(key)) {
    // Its characters typed, line breaks as blanks: a paste never takes or cancels the text.
    for (const platform::Key& character : platform::pastedCharacters(platform::pastedText(key))) {
      std::string refusal;
      type(character, refusal);
      // The first refusal of the paste is kept; later characters are still tried and cannot
      // replace its reason.
      if (refusal_.empty()) refusal_ = refusal;
    }
    return PromptResult::editing;
  }
  if (isCharacter(key, CTRL_C)) return PromptResult::quit;
  if (isCharacter(key, platform::KEY_ESCAPE)) return PromptResult::cancel;
  if (isCharacter(key, platform::KEY_ENTER)) return PromptResult::take;
  if (isCharacter(key, platform::KEY_BACKSPACE)) {
    // The caret steps back first, so the character before it is the one erased.
    if (caret_ > 0) text_.erase(--caret_, 1);
  } else if (isExtended(key, platform::SCAN_DELETE)) {
    if (caret_ < text_.size()) text_.erase(caret_, 1);
  } else if (isExtended(key, platform::SCAN_LEFT)) {
    if (caret_ > 0) --caret_;
  } else if (isExtended(key, platform::SCAN_RIGHT)) {
    caret_ = std::min(caret_ + 1, text_.size());
  } else if (isExtended(key, platform::SCAN_HOME)) {
    caret_ = 0;
  } else if (isExtended(key, platform::SCAN_END)) {
    caret_ = text_.size();
  } else {
    type(key, refusal_);
  }
  return PromptResult::editing;
}

void PromptLine::type(const platform::Key& key, std::string& refusal) {
  // No byte means the key types nothing here, and text and caret stay as they are.
  const std::optional<char> byte = typedByte(key, refusal);
  if (!byte) return;
  if (text_.size() < longest_)
    text_.insert(caret_++, 1, *byte);
  else
    refusal = "at most " + std::to_string(longest_) + " characters";
}

PromptLine::Shown PromptLine::shown(int width) const {
  const size_t columns = static_cast<size_t>(std::max(width, 1));
  // The caret stands on the last column at most: the text is shown from as far on as that
  // needs, the prompt always.
  const size_t room = columns > prompt_.size() + 1 ? columns - prompt_.size() - 1 : 0;
  const size_t from = caret_ > room ? caret_ - room : 0;
  Shown shown;
  shown.line = prompt_ + text_.substr(from);
  if (!refusal_.empty()) shown.line += "   (" + refusal_ + ")";
  // Columns count from 1. The min matters when the prompt alone fills the width: room is then 0
  // and the sum would pass the last column.
  shown.cursorColumn = static_cast<int>(std::min(prompt_.size() + (caret_ - from) + 1, columns));
  return shown;
}

}  // namespace vellumo::browser
