/*
 * Turns the sort fields and the direction of a command line into a SortSpec in three steps, each
 * fed by the one before. Parsing judges only the form of the arguments; checking then looks each
 * name and key length up in the database's fields and returns the answers rewritten, so that the
 * last step can find the names exactly. The first fault met throws, so a caller gets complete
 * answers or none.
 */
#include "dbfiles/sort_answers.h"

#include <cassert>
#include <cstddef>
#include <cstdlib>

#include "base/digits.h"
#include "base/field_rules.h"

namespace vellumo {

namespace {

[[noreturn]] void refuse(const std::string& line) { throw BatchRefusal{line}; }

// Folds a to z only; other bytes, accented letters among them, compare as they are.
char folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameButCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (folded(a[i]) != folded(b[i])) return false;
  return true;
}

// The field the name answer chooses, or a refusal.
int fieldNamed(const FieldTable& fields, const std::string& name, NameMatch match) {
  if (const int k = findField(fields, name); k != 0) return k;
  const std::string none = "no field is named \"" + name + "\"";
  if (match == NameMatch::exact) refuse(none);
  // 0 while no field matches, the field's number after one match, -1 after two or more. With City
  // as field 1 and CITY as field 2, the name city gives 1, then -1.
  int found = 0;
  std::string alike;
  for (int k = 1; k <= fields.fieldCount; ++k) {
    if (!sameButCase(fields.fields[k].name, name)) continue;
    alike += (alike.empty() ? "" : " and ") + fields.fields[k].name;
    found = found == 0 ? k : -1;
  }
  if (found == 0) refuse(none);
  if (found < 0)
    refuse(none + " exactly, and " + alike + " differ from it only in case: give one as it is");
  return found;
}

}  // namespace

BatchAnswers parseBatchAnswers(const std::vector<std::string>& arguments,
                               const std::string& usage) {
  // The test against 2 comes first, so the unsigned subtraction cannot wrap when there are no
  // arguments.
  if (arguments.size() < 2 || arguments.size() - 1 > static_cast<size_t>(MAX_SORT_FIELDS))
    refuse(usage);
  BatchAnswers answers;
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Split at the last colon, since a name may hold one: A:B:5 is the name A:B with key length 5.
    const size_t colon = argument.rfind(':');
    if (colon == std::string::npos) refuse("sort field \"" + argument + "\" is not NAME:KEYLENGTH");
    BatchAnswer answer{argument.substr(0, colon), argument.substr(colon + 1)};
    if (!dialogueCanTake(answer.name))
      refuse("sort field \"" + argument + "\": a name is 1 to 12 characters from ' ' to 'z'");
    if (!isDigits(answer.keyLength) || answer.keyLength.size() > MAX_KEY_LENGTH_DIGITS)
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

BatchAnswers checkBatchAnswers(const BatchAnswers& answers, const FieldTable& fields,
                               NameMatch match) {
  // Any other answer would be asked again, and no argument could answer that.
  BatchAnswers taken;
  taken.ascending = answers.ascending;
  for (const BatchAnswer& answer : answers.fields) {
    const FieldEntry& field = fields.fields[fieldNamed(fields, answer.name, match)];
    const int magnitude = keyLengthBound(field);
    const int keyLength = std::atoi(answer.keyLength.c_str());
    if (keyLength < 1 || keyLength > magnitude)
      refuse("key length " + answer.keyLength + " of " + field.name + " is not in 1 to " +
             std::to_string(magnitude));
    // Storing the field's own name lets sortSpecOf find it exactly, whatever case was typed; a key
    // length of 05 becomes 5.
    taken.fields.push_back({field.name, std::to_string(keyLength)});
  }
  return taken;
}

SortSpec sortSpecOf(const BatchAnswers& answers, const FieldTable& fields) {
  SortSpec spec;
  for (const BatchAnswer& answer : answers.fields) {
    const int k = findField(fields, answer.name);
    assert(k != 0);
    // The count is raised before it serves as the index, so it stays the index of the last entry
    // filled.
    spec.fields[++spec.count] = sortFieldOf(fields.fields[k], std::atoi(answer.keyLength.c_str()));
  }
  spec.ascending = answers.ascending;
  return spec;
}

}  // namespace vellumo
