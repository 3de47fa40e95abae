// File names as the database names them: an optional drive prefix ("B:", which names the
// current directory and is removed), a name part of 1 to 8 characters, and optionally a point
// and an extension of 1 to 3.
// Refused: an empty or longer name part, a leading or second point, a point with no extension
// after it, a longer extension, a control character (codes 0 to 31 and 127), a colon anywhere
// but after the drive letter, and '/' or '\\', so that nothing outside the current directory
// is ever named. The header's reader turns a refusal into "Bad file number". Finding an existing
// file whatever the case of its name is the disk's business.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo {

inline constexpr size_t MAX_NAME_PART = 8;
inline constexpr size_t MAX_EXTENSION = 3;

// The name to look up in the current directory (drive prefix removed, case kept), or nothing
// when the name is refused.
std::optional<std::string> diskFileName(std::string_view name);

// The disk name of a database's file: databaseName + extension by the rule above.
// Requires: the rule takes databaseName + ".HDR", as it has once the header has been read; it
// then takes every extension of a database's files alike.
std::string databaseFileName(std::string_view databaseName, const char* extension);

}  // namespace vellumo
