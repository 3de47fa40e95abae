/*
 * Ties each field of an import to a column of the rows and gives it a name and a place in the
 * record. Fields given are matched to columns by resolveGivenColumns, one plan each in the order
 * given. For columns found from the data, baseName makes a plain name and foundNames makes the
 * names unique, which needs to be told first which columns hold numbers. buildFieldTable then sets
 * the plans end to end; ImportImage::layOut relies on its start columns and justified marks.
 * Nothing is kept between calls.
 */
#include "frontend/import_columns.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "base/code_page.h"
#include "base/field_rules.h"
#include "frontend/input_text.h"

namespace vellumo::frontend {

namespace {

// A letter or digit for a field name made from a column's name: ASCII as it is, a letter
// with an accent without it; 0 for anything else.
char nameCharacter(char32_t c) {
  // The range test comes first because isalnum is defined only for values an unsigned char holds
  // (and EOF).
  if (c < 0x80) return std::isalnum(static_cast<int>(c)) ? static_cast<char>(c) : '\0';
  static constexpr std::pair<char, const char*> ACCENTED[] = {
      {'A', "ÄÅ"},   {'a', "àáâäåæ"}, {'C', "Ç"}, {'c', "ç"}, {'E', "É"},    {'e', "éêëè"},
      {'i', "ïîìí"}, {'N', "Ñ"},      {'n', "ñ"}, {'O', "Ö"}, {'o', "ôöòó"}, {'U', "Ü"},
      {'u', "üûùú"}, {'y', "ÿ"},      {'s', "ß"}, {'A', "Æ"}};
  for (const auto& [ascii, chars] : ACCENTED) {
    const std::string_view text(chars);
    size_t i = 0;
    while (i < text.size())
      if (nextUtf8(text, i) == c) return ascii;
  }
  // For characters the table lacks. A char may be negative, hence the cast before isalnum; a near
  // form that is no letter or digit counts as a gap in the name.
  const char near = nearForm(c);
  return std::isalnum(static_cast<unsigned char>(near)) ? near : '\0';
}

}  // namespace

// Stops at the first fault, with the fields before it already in `plans`, so the fault's text has
// to be looked at before the plans are used.
ColumnFault resolveGivenColumns(const std::vector<FieldChoice>& choices,
                                const std::vector<std::string>* headerNames, int line,
                                std::vector<FieldPlan>& plans) {
  // The column of the field before, so that a field without one takes the next: choices with no
  // column, 5 and no column give 1, 5 and 6. This also holds after a field chosen by name.
  int previous = 0;
  for (const FieldChoice& choice : choices) {
    FieldPlan field;
    field.choice = choice;
    int number = 0;
    if (choice.column.empty()) {
      field.column = previous + 1;
    } else if (parseNumber(choice.column, number)) {
      // A number is tried before a name, so a header column called "3" is reached by its position
      // and not by that name.
      field.column = number;
    } else if (headerNames == nullptr) {
      return {0, "field " + choice.argument +
                     " names its column, which takes --header (or give the column's number)"};
    } else {
      // All the matches are gathered, not just the first, so that a name held twice is refused
      // with every position it could mean.
      std::vector<int> named;
      for (size_t k = 0; k < headerNames->size(); ++k)
        if ((*headerNames)[k] == choice.column) named.push_back(static_cast<int>(k) + 1);
      if (named.empty())
        return {line, "field " + choice.argument + ": no column of the header row (line " +
                          std::to_string(line) + ") is named \"" + choice.column + "\""};
      if (named.size() > 1) {
        std::string columns;
        std::string numbers;
        for (size_t k = 0; k < named.size(); ++k) {
          const std::string n = std::to_string(named[k]);
          // For columns 2, 5 and 7 the two lists read "2, 5 and 7" and "=2, =5 or =7".
          const char* between = k == 0 ? "" : k + 1 == named.size() ? " and " : ", ";
          columns += between + n;
          numbers += (k == 0 ? "=" : k + 1 == named.size() ? " or =" : ", =") + n;
        }
        return {line, "field " + choice.argument + ": columns " + columns +
                          " of the header row (line " + std::to_string(line) + ") are " +
                          (named.size() == 2 ? "both" : "all") + " named \"" + choice.column +
                          "\": give the column's number (" + numbers + ")"};
      }
      field.column = named.front();
    }
    previous = field.column;
    plans.push_back(field);
  }
  return {};
}

std::string baseName(int column, std::string_view source) {
  if (rightJustified(source)) source.remove_suffix(1);
  std::string base;
  bool gap = false;
  size_t i = 0;
  while (i < source.size()) {
    const char c = nameCharacter(nextUtf8(source, i));
    if (c == '\0') {
      // A gap is only noted here and written before the next character kept, so a name neither
      // begins nor ends with '_' and a run gives just one: " Größe -- kg " becomes Grose_kg.
      gap = !base.empty();
      continue;
    }
    if (gap) base += '_';
    gap = false;
    base += c;
  }
  return base.empty() ? "F" + std::to_string(column) : base;
}

std::vector<std::string> foundNames(const std::vector<std::string>& baseNames,
                                    const std::vector<bool>& numbers,
                                    const std::vector<std::string>* headerNames,
                                    std::vector<std::string>& renames) {
  std::set<std::string> taken;
  std::vector<std::string> names;
  for (size_t k = 0; k < baseNames.size(); ++k) {
    const bool number = numbers[k];
    const std::string source =
        headerNames != nullptr && k < headerNames->size() ? (*headerNames)[k] : std::string();
    const std::string& base = baseNames[k];
    // The '#' is added after the cut, so its place is set aside here.
    const size_t room = MAX_NAME_ANSWER - (number ? 1 : 0);
    std::string name;
    for (int n = 1;; ++n) {
      const std::string suffix = n == 1 ? "" : "_" + std::to_string(n);
      // The suffix takes its room from the base, and min keeps the unsigned subtraction from
      // wrapping. With room for 9, Amount_due is first cut to Amount_du; if that is taken, 7
      // characters leave "Amount_", which loses its '_' and becomes Amount_2.
      std::string cut = base.substr(0, room - std::min(room, suffix.size()));
      while (!cut.empty() && cut.back() == '_') cut.pop_back();
      name = cut + suffix + (number ? "#" : "");
      // insert both tests the name and claims it, so earlier columns keep the shorter names. Names
      // are compared with their '#': Total and Total# can stand together.
      if (taken.insert(name).second) break;
    }
    // The '#' counts as a change too: a column of numbers headed Price is reported as Price#,
    // while one headed Price# is not.
    if (headerNames != nullptr && name != source)
      renames.push_back(
          "column " + std::to_string(k + 1) + " " +
          (source.empty() ? std::string("(no name in the header row)") : "\"" + source + "\"") +
          " is named " + name);
    names.push_back(name);
  }
  return names;
}

int buildFieldTable(std::vector<FieldPlan>& plans, FieldTable& table) {
  int total = 0;
  for (FieldPlan& field : plans) {
    // Entries are counted from 1, so plan k goes to entry k + 1. The table must come in empty, and
    // the lengths must already be small enough for int16_t. Lengths 5 and 3 give start columns 1
    // and 6 and a record length of 9.
    FieldEntry& entry = table.fields[++table.fieldCount];
    entry.name = field.choice.name;
    entry.startColumn = static_cast<int16_t>(total + 1);
    entry.length = static_cast<int16_t>(field.choice.length);
    field.justified = rightJustified(entry.name);
    total += field.choice.length;
  }
  return total + 1;
}

}  // namespace vellumo::frontend
