#include "run/batch_answers.h"

#include <cstddef>
#include <cstdlib>

#include "base/field_rules.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "screen/console.h"
#include "screen/sort_dialogue.h"

namespace vellumo {

namespace {

[[noreturn]] void refuse(const std::string& line) { throw BatchRefusal{line}; }

bool allDigits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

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

// Every answer names a field and gives a key length in range, so the dialogue takes each at
// the first try: any other answer would be asked again, and no argument could answer that.
void checkAnswers(const BatchAnswers& answers, const FieldTable& fields) {
  for (const BatchAnswer& answer : answers.fields) {
    const int k = findField(fields, answer.name);
    if (k == 0) refuse("no field is named \"" + answer.name + "\"");
    const int magnitude = keyLengthBound(fields.fields[k]);
    const int keyLength = std::atoi(answer.keyLength.c_str());
    if (keyLength < 1 || keyLength > magnitude)
      refuse("key length " + answer.keyLength + " of " + answer.name + " is not in 1 to " +
             std::to_string(magnitude));
  }
}

}  // namespace

BatchAnswers parseBatchAnswers(const std::vector<std::string>& arguments,
                               const std::string& usage) {
  if (arguments.size() < 2 || arguments.size() - 1 > static_cast<size_t>(MAX_SORT_FIELDS))
    refuse(usage);
  BatchAnswers answers;
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const size_t colon = argument.rfind(':');
    if (colon == std::string::npos) refuse("sort field \"" + argument + "\" is not NAME:KEYLENGTH");
    BatchAnswer answer{argument.substr(0, colon), argument.substr(colon + 1)};
    if (!dialogueCanTake(answer.name))
      refuse("sort field \"" + argument + "\": a name is 1 to 12 characters from ' ' to 'z'");
    if (answer.keyLength.empty() || answer.keyLength.size() > MAX_KEY_LENGTH_DIGITS ||
        !allDigits(answer.keyLength))
      refuse("sort field \"" + argument + "\": the key length is one or two digits");
    answers.fields.push_back(answer);
  }
  const std::string& direction = arguments.back();
  if (direction == "D" || direction == "d") {
    answers.ascending = false;
  } else if (direction != "A" && direction != "a") {
    refuse("the direction is A or D, not \"" + direction + "\"");
  }
  return answers;
}

SortSpec answerDialogue(const BatchAnswers& answers, const FieldTable& fields,
                        TextScreen& screen) {
  checkAnswers(answers, fields);
  AnswerKeys keys(answers);
  RefusingSpeaker speaker;
  Console console{screen, keys, speaker};
  SortSpec spec = chooseSortFields(fields, console);
  spec.ascending = chooseDirection(console);
  return spec;
}

}  // namespace vellumo
