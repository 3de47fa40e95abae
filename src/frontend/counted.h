// A count and its noun for the front end's lines: "1 record", "40 records".
#pragma once

#include <string>

namespace vellumo::frontend {

inline std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace vellumo::frontend
