// File names as the database names them: a name part of 1 to 8 characters, an optional drive
// prefix ("B:", which names the current directory), a point and an extension of 1 to 3.
// Refused: an empty or longer name part, a leading or second point, a control character, and
// '/' or '\\' (nothing outside the current directory is ever named).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellumo {

// The name to look up in the current directory (drive prefix removed), or nothing when the
// name is refused.
std::optional<std::string> diskFileName(std::string_view name);

}  // namespace vellumo
