// Checks of lines by their shape, for tests that do not fix the exact text: a stop line of a
// message at whatever site stops, and a time of day taken from the real clock.
#pragma once

#include <string>
#include <string_view>

namespace vellumo::fakes {

inline bool isUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// `line` is `message`, " at address ", and two groups of four upper-case hex digits.
inline bool isStopLine(std::string_view line, std::string_view message) {
  const std::string head = std::string(message) + " at address ";
  if (line.size() != head.size() + 9 || line.substr(0, head.size()) != head) return false;
  const std::string_view code = line.substr(head.size());
  for (size_t i = 0; i < code.size(); ++i) {
    if (i == 4 ? code[i] != ':' : !isUpperHexDigit(code[i])) return false;
  }
  return true;
}

// `line` is a stop line of any message: letters, blanks and '/' before " at address ".
inline bool isAnyStopLine(std::string_view line) {
  const size_t at = line.find(" at address ");
  if (at == std::string_view::npos || at == 0) return false;
  for (char c : line.substr(0, at)) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && c != ' ' && c != '/') return false;
  }
  return isStopLine(line, line.substr(0, at));
}

// `text` is a time of day "hh:mm:ss" on the 24-hour clock.
inline bool isTimeOfDay(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  for (size_t i : {0, 1, 3, 4, 6, 7}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const auto two = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  return two(0) <= 23 && two(3) <= 59 && two(6) <= 59;
}

}  // namespace vellumo::fakes
