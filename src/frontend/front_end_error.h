// How the front end ends a command that cannot be done: one line for standard error, and the
// exit status. Nothing is changed on disk by the time one is thrown unless its line says so.
#pragma once

#include <string>

namespace vellumo::frontend {

inline constexpr int EXIT_FAILED = 1;         // a file, a value or the index is not right
inline constexpr int EXIT_BAD_ARGUMENTS = 2;  // a command line that the command does not take

struct FrontEndError {
  std::string line;
  int status = EXIT_FAILED;
};

}  // namespace vellumo::frontend
