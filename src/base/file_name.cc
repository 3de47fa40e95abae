/*
 * Checks a name against the 8.3 pattern and hands it back without its drive prefix;
 * databaseFileName sends a database's name and extension through the same check.
 */
#include "base/file_name.h"

#include <cassert>
#include <utility>

namespace vellumo {

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Characters no part of a name may hold: control codes, and whatever could reach another
// directory or drive.
bool refusedCharacter(char c) {
  // Where char is signed, codes from 128 up would be negative and pass for control codes without
  // this cast.
  const auto code = static_cast<unsigned char>(c);
  return code < 32 || code == 127 || c == '/' || c == '\\' || c == ':';
}

}  // namespace

std::optional<std::string> diskFileName(std::string_view name) {
  // Must come before the character check, which refuses every colon still left: "B:CARDS.HDR" goes
  // on as "CARDS.HDR".
  if (name.size() >= 2 && isLetter(name[0]) && name[1] == ':') name.remove_prefix(2);
  for (char c : name)
    if (refusedCharacter(c)) return std::nullopt;

  const size_t point = name.find('.');
  // With no point, substr takes the whole name.
  const std::string_view namePart = name.substr(0, point);
  if (namePart.empty() || namePart.size() > MAX_NAME_PART) return std::nullopt;
  if (point != std::string_view::npos) {
    const std::string_view extension = name.substr(point + 1);
    if (extension.empty() || extension.size() > MAX_EXTENSION ||
        extension.find('.') != std::string_view::npos)
      return std::nullopt;
  }
  return std::string(name);
}

std::string databaseFileName(std::string_view databaseName, const char* extension) {
  std::optional<std::string> name = diskFileName(std::string(databaseName) + extension);
  assert(name);
  return std::move(*name);
}

}  // namespace vellumo
