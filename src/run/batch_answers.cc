#include "run/batch_answers.h"

#include <cstddef>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "screen/console.h"
#include "screen/sort_dialogue.h"

namespace vellumo {

namespace {

[[noreturn]] void refuse(const std::string& line) { throw BatchRefusal{line}; }

// The keys a user types for these answers: each name and key length with Enter, an empty
// answer when fewer than ten fields are chosen, then the direction.
class AnswerKeys : public platform::Keyboard {
 public:
  explicit AnswerKeys(const BatchAnswers& answers) {
    for (const BatchAnswer& answer : answers.fields) {
      type(answer.name);
      type(answer.keyLength);
    }
    if (answers.fields.size() < static_cast<size_t>(MAX_SORT_FIELDS)) type("");
    type(answers.ascending ? "A" : "D");
  }

  platform::Key next() override {
    if (next_ == keys_.size()) refuse("the dialogue asked for more than the arguments answer");
    return keys_[next_++];
  }

 private:
  void type(const std::string& answer) {
    for (char c : answer) keys_.push_back(platform::Key(1, c));
    keys_.push_back(platform::Key(1, platform::KEY_ENTER));
  }

  std::vector<platform::Key> keys_;
  size_t next_ = 0;
};

// A beep is the dialogue refusing a key.
class RefusingSpeaker : public platform::Speaker {
 public:
  void beep() override { refuse("the dialogue refused an answer"); }
};

}  // namespace

SortSpec answerDialogue(const BatchAnswers& answers, const FieldTable& fields, TextScreen& screen) {
  // The answers are typed as given: the checks only make sure the dialogue takes them.
  checkBatchAnswers(answers, fields, NameMatch::exact);
  AnswerKeys keys(answers);
  RefusingSpeaker speaker;
  Console console{screen, keys, speaker};
  SortSpec spec = chooseSortFields(fields, console);
  spec.ascending = chooseDirection(console);
  return spec;
}

}  // namespace vellumo
