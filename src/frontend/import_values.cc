/*
 * Reads input values as numbers or text and works out which field a column needs. decimalForm
 * rewrites one value for a field with a fixed number of decimals. ColumnStats takes a column value
 * by value through add and addUnreadable: its lengths only grow and each flag flips at most once,
 * so the order of the values does not matter, and field turns the totals into a field.
 */
#include "frontend/import_values.h"

#include <algorithm>

#include "base/field_rules.h"

namespace vellumo::frontend {

DecimalForm decimalForm(std::string_view text, int decimals) {
  DecimalForm form;
  std::string_view rest = text;
  if (!rest.empty() && rest[0] == '-') {
    form.negative = true;
    rest.remove_prefix(1);
  }
  const size_t point = rest.find('.');
  // Without a point, substr up to npos takes all of the rest, and the fraction stays empty.
  std::string_view whole = rest.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
  const bool digits = isDigitsOrEmpty(whole) && isDigitsOrEmpty(fraction);
  if (!digits || (whole.empty() && fraction.empty())) return form;
  form.number = true;
  // Surplus decimals are reported, not rounded: number is true but text stays empty.
  if (fraction.size() > static_cast<size_t>(decimals)) {
    form.tooManyDecimals = true;
    return form;
  }
  while (whole.size() > 1 && whole[0] == '0') whole.remove_prefix(1);
  // With two decimals, "-007.5" becomes "-7.50" and ".5" becomes "0.50".
  form.text = (form.negative ? "-" : "") + std::string(whole.empty() ? "0" : whole) + "." +
              std::string(fraction) +
              std::string(static_cast<size_t>(decimals) - fraction.size(), '0');
  return form;
}

bool numberOutOfOrder(std::string_view text) {
  if (isDigitsOrEmpty(text)) return false;
  bool digit = false;
  for (char c : text) {
    if (isDigit(c))
      digit = true;
    else if (c != '-' && c != '+' && c != '.' && c != ',' && c != '\'')
      return false;
  }
  // "-5" and "1,000" give true; a lone "-" has no digit and gives false.
  return digit;
}

void ColumnStats::add(std::string_view kept, int missing, bool valueCut) {
  // A character without a code counts as one, for the lengths shown with the faults.
  if (valueCut) cut = true;
  longest = std::max(longest, static_cast<int>(kept.size()) + missing);
  const std::string_view number = unpadded(kept, true);
  longestNumber = std::max(longestNumber, static_cast<int>(number.size()) + missing);
  if (number.empty()) return;
  values = true;
  // "007" sets this, but "0" and "0.5" do not.
  if (leadingZero(number)) zeroLed = true;
  if (!isDigits(number)) whole = false;
  const size_t point = number.find('.');
  if (point == std::string_view::npos) {
    if (!isDigits(number))
      decimal = false;
    else
      wholeDigits = std::max(wholeDigits, static_cast<int>(number.size()));
    return;
  }
  // As decimalForm takes them: ".5" and "5." are numbers, "." is not.
  const std::string_view before = number.substr(0, point);
  const std::string_view after = number.substr(point + 1);
  if (!isDigitsOrEmpty(before) || !isDigitsOrEmpty(after) || (before.empty() && after.empty())) {
    decimal = false;
    return;
  }
  std::string_view digits = before;
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  // "007.25" counts one digit here; ".5" counts none, but the starting value of 1 leaves room for
  // the "0" that decimalForm puts in.
  wholeDigits = std::max(wholeDigits, static_cast<int>(digits.size()));
  decimals = std::max(decimals, static_cast<int>(after.size()));
}

void ColumnStats::addUnreadable(size_t bytes, bool valueCut) {
  if (valueCut) cut = true;
  longest = std::max(longest, static_cast<int>(bytes));
  longestNumber = std::max(longestNumber, static_cast<int>(bytes));
  // With values set and both number flags cleared, field can only make the column text.
  values = true;
  whole = false;
  decimal = false;
}

ColumnStats::Field ColumnStats::field() const {
  Field made;
  const bool withDecimals = values && decimal && !whole && decimals > 0;
  made.number = values && (whole || withDecimals) && !zeroLed;
  made.decimals = withDecimals ? decimals : 0;
  int length = made.number ? longestNumber : longest;
  // Widest whole part and most decimals may come from different values: "12.5" and "3.25" need 2 +
  // 1 + 2 = 5 characters, though neither is longer than 4.
  if (withDecimals) length = wholeDigits + 1 + decimals;
  made.length = std::max(1, length);
  if (cut) made.length = MAX_RECORD_LENGTH + 1;
  return made;
}

}  // namespace vellumo::frontend
