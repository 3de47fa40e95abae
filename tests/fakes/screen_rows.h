// Whole screen rows as tests expect them: blanks, with a text at a column.
#pragma once

#include <string>

namespace vellumo::fakes {

// A row of `width` blanks with `text` from `column` on.
inline std::string rowWith(int column, const std::string& text, int width = 80) {
  std::string row(static_cast<size_t>(width), ' ');
  row.replace(static_cast<size_t>(column - 1), text.size(), text);
  return row;
}

inline std::string blankRow(int width = 80) { return std::string(static_cast<size_t>(width), ' '); }

}  // namespace vellumo::fakes
