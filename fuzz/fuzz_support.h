// What every fuzz target shares: a fatal stop is a defined end of a run, so it is caught and
// its line checked; anything else (a crash, a sanitizer report, another exception) escapes to
// libFuzzer, and a broken expectation aborts with its reason.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/fatal_stop.h"

namespace vellumo::fuzz {

inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "expectation broken: %s\n", what);
  std::abort();
}

// "<message> at address UUUU:SSSS", the address as two groups of four upper-case hex digits.
inline bool wellFormedStopLine(const FatalStop& stop) {
  const std::string& line = stop.line();
  const std::string expected = std::string(messageText(stop.message())) + " at address ";
  if (line.size() != expected.size() + 9 || line.compare(0, expected.size(), expected) != 0)
    return false;
  for (size_t i = expected.size(); i < line.size(); ++i) {
    const char c = line[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (i == expected.size() + 4 ? c != ':' : !hex) return false;
  }
  return true;
}

// Runs `body`; a fatal stop ends it the defined way. Returns whether it ran to its end.
template <class Body>
bool endsDefined(Body&& body) {
  try {
    body();
    return true;
  } catch (const FatalStop& stop) {
    require(wellFormedStopLine(stop), "stop line form");
    return false;
  }
}

}  // namespace vellumo::fuzz
