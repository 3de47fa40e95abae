/*
 * Looks for the key among the yes keys before the no keys, so a key that is in both lists answers
 * yes.
 */
#include "browser/question.h"

#include <algorithm>

namespace vellumo::browser {

Answer Question::press(const platform::Key& key) const {
  if (platform::isPaste(key)) return Answer::waiting;
  if (std::find(yes_.begin(), yes_.end(), key) != yes_.end()) return Answer::yes;
  if (anyOtherKeySaysNo_ || std::find(no_.begin(), no_.end(), key) != no_.end()) return Answer::no;
  return Answer::waiting;
}

}  // namespace vellumo::browser
