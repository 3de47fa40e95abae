// A question on the browser's message line answered by one key: "Delete record 3? (y/n)", or
// the sort's "Enter starts it, Esc goes back". A pure model, as PromptLine is: a key in, the
// answer out; the browser shows the text and reads the keys.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/keyboard.h"

namespace vellumo::browser {

enum class Answer { waiting, yes, no };

class Question {
 public:
  // `yes` keys say yes. With `anyOtherKeySaysNo`, every other key says no (a deletion is made
  // only on y); else only the `no` keys do, and the other keys leave the question waiting (a
  // field name typed ahead of the sort's dialogue answers nothing). A paste never answers.
  Question(std::string text, std::vector<platform::Key> yes, std::vector<platform::Key> no,
           bool anyOtherKeySaysNo)
      : text_(std::move(text)),
        yes_(std::move(yes)),
        no_(std::move(no)),
        anyOtherKeySaysNo_(anyOtherKeySaysNo) {}

  Answer press(const platform::Key& key) const;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::vector<platform::Key> yes_;
  std::vector<platform::Key> no_;
  bool anyOtherKeySaysNo_;
};

}  // namespace vellumo::browser
