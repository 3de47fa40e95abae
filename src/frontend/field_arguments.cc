/*
 * Turns the field arguments of an import into checked FieldChoice values, and a choice back into
 * an argument. parseFieldArguments splits each argument at a colon and an equals sign, then checks
 * name, length, decimals and column in that order, and stops at the first fault with an error that
 * names the field. Two things carry over from one argument to the next: the names already used and
 * the total length. fieldArgument writes the same form back, quoted for a shell where needed.
 */
#include "frontend/field_arguments.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "base/field_rules.h"
#include "base/item_reader.h"
#include "base/run_tables.h"
#include "frontend/front_end_error.h"
#include "frontend/input_text.h"
#include "frontend/text_codes.h"

namespace vellumo::frontend {

namespace {

[[noreturn]] void refuseArgument(const std::string& line) {
  throw FrontEndError{line, EXIT_BAD_ARGUMENTS};
}

// An argument as a shell takes it back.
std::string shellWord(const std::string& word) {
  // An empty word would vanish and a leading # would start a comment, so both are quoted although
  // # is plain further on.
  const bool plain =
      !word.empty() && word[0] != '#' && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string_view("_#:.=-+/,%@").find(c) != std::string_view::npos;
      });
  if (plain) return word;
  std::string quoted = "'";
  // A quotation mark cannot stand inside single quotes: they are closed, an escaped mark is
  // written, and they are opened again. it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

bool parseNumber(std::string_view text, int& number) {
  // Five digits make at most 99999, so the sum cannot overflow an int. On false, `number` may have
  // been changed: "12x" leaves 12 in it.
  if (text.empty() || text.size() > 5) return false;
  number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return true;
}

std::string fieldArgument(const FieldChoice& choice) {
  // The name goes back to UTF-8, while the column was never converted. NAME# with length 8, 2
  // decimals and column 3 gives NAME#:8.2=3.
  std::string argument = cp437ToUtf8(choice.name) + ":" + std::to_string(choice.length);
  if (choice.decimals > 0) argument += "." + std::to_string(choice.decimals);
  if (!choice.column.empty()) argument += "=" + choice.column;
  return shellWord(argument);
}

std::vector<FieldChoice> parseFieldArguments(const std::vector<std::string>& arguments) {
  if (arguments.size() > static_cast<size_t>(MAX_FIELDS))
    refuseArgument(std::to_string(arguments.size()) + " fields given; a database holds at most " +
                   std::to_string(MAX_FIELDS) +
                   " (FIELD:LENGTH=COLUMN chooses the columns to take)");
  std::vector<FieldChoice> choices;
  std::set<std::string> names;
  int total = 0;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const std::string place = "field " + std::to_string(i + 1) + " \"" + argument + "\"";
    // NAME:LENGTH[.DECIMALS][=COLUMN]; a name may hold colons, a column name anything.
    size_t colon = std::string::npos;
    size_t equals = std::string::npos;
    // Takes the first colon followed by digits, perhaps a point and more digits, and then the end
    // or an equals sign. In "A:B:10=C:5" the colon before B fails, the next one fits, and the
    // column is "C:5".
    for (size_t c = argument.find(':'); c != std::string::npos; c = argument.find(':', c + 1)) {
      size_t e = c + 1;
      while (e < argument.size() && argument[e] >= '0' && argument[e] <= '9') ++e;
      if (e < argument.size() && argument[e] == '.') {
        ++e;
        while (e < argument.size() && argument[e] >= '0' && argument[e] <= '9') ++e;
      }
      if (e == argument.size() || argument[e] == '=') {
        colon = c;
        equals = e;
        break;
      }
    }
    if (colon == std::string::npos) {
      // No colon fits, so the argument will be refused; the last colon is taken so that the
      // message can say what is wrong. "NAME:1x" is split there and fails on its length.
      colon = argument.rfind(':');
      equals = argument.find('=', colon == std::string::npos ? 0 : colon);
      if (equals == std::string::npos) equals = argument.size();
    }
    if (colon == std::string::npos) refuseArgument(place + " is not FIELD:LENGTH");
    FieldChoice choice;
    choice.argument = argument;
    std::string converted;
    const InputText utf8(Encoding::utf8, false);
    const std::string nameText = argument.substr(0, colon);
    char32_t lacking = 0;
    // Conversion goes on past a character without a code, and only the first such character is
    // kept for the message.
    const InputText::Result result = utf8.convert(nameText, converted, [&](char32_t c) {
      if (lacking == 0) lacking = c;
    });
    if (!result.encoded) refuseArgument(place + ": not UTF-8 text");
    if (lacking != 0)
      refuseArgument(place + ": the character " + shownCharacter(lacking) +
                     " has no code in code page 437: name the field in characters it has");
    choice.name = converted;
    if (choice.name.empty()) refuseArgument(place + ": the name is empty");
    if (choice.name.size() > MAX_ITEM_LENGTH)
      refuseArgument(place + ": a name the header holds is at most 255 characters");
    for (char c : choice.name) {
      // Unsigned, so that code page 437 letters above 127 are not taken for control characters.
      const auto code = static_cast<unsigned char>(c);
      if (code < 32 || code == 127 || c == '"')
        refuseArgument(place +
                       ": the header cannot hold a name with a quotation mark or a control "
                       "character");
    }
    if (!names.insert(choice.name).second)
      refuseArgument(place +
                     ": another field has this name, and the sort dialogue finds only the first");
    const std::string size = argument.substr(colon + 1, equals - colon - 1);
    const size_t point = size.find('.');
    // Without a point, substr takes the whole size text. The range test comes after the parse, as
    // five digits can exceed the limit.
    if (!parseNumber(size.substr(0, point), choice.length) || choice.length < 1 ||
        choice.length > MAX_RECORD_LENGTH)
      refuseArgument(place + ": the length is a whole number from 1 to " +
                     std::to_string(MAX_RECORD_LENGTH));
    if (point != std::string::npos) {
      if (!rightJustified(choice.name))
        refuseArgument(place + ": only a field whose name ends in # holds decimals (NAME#:8.2)");
      // A length of 8 allows up to 6 decimals; a length of 2 allows none, so 3 is the shortest
      // field with decimals.
      if (!parseNumber(size.substr(point + 1), choice.decimals) || choice.decimals < 1 ||
          choice.decimals > choice.length - 2)
        refuseArgument(place +
                       ": the decimals are a whole number from 1 to the length less 2 (a digit "
                       "and the point)");
    }
    if (equals < argument.size()) {
      choice.column = argument.substr(equals + 1);
      if (choice.column.empty()) refuseArgument(place + ": no column after =");
      int number = 0;
      // Refuses "0" and "000". Text that is not a number of up to five digits passes as a column
      // name.
      if (parseNumber(choice.column, number) && number == 0)
        refuseArgument(place + ": columns are counted from 1");
    }
    // Added up field by field, so the error names the field that passes the limit: after 20000, a
    // length of 13000 makes 33000 and is refused.
    total += choice.length;
    if (!fitsInARecord(total))
      refuseArgument(place + ": " + tooLongForARecord("the fields", total));
    choices.push_back(choice);
  }
  return choices;
}

}  // namespace vellumo::frontend
