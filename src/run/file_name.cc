/*
 * Hands back an owned copy of the name it is given.
 */
#include "run/file_name.h"

namespace vellumo {

std::optional<std::string> diskFileName(std::string_view name) { return std::string(name); }

}  // namespace vellumo
