// The line of the fatal stop that a step ends with, for tests that expect one or none.
#pragma once

#include <functional>
#include <string>

#include "base/fatal_stop.h"

namespace vellumo::fakes {

// The stop line `step` ends with, or "" when it completes.
inline std::string stopLine(const std::function<void()>& step) {
  try {
    step();
  } catch (const FatalStop& stop) {
    return stop.line();
  }
  return "";
}

}  // namespace vellumo::fakes
