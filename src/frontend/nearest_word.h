// The word of a list nearest to one typed, for the line that answers a command `vellumo` does
// not know: "lisst" is nearest to "list".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellumo::frontend {

// The steps that make `a` into `b`: a character put in, left out or changed, or two neighbours
// swapped, one step each; letters compared without case.
int editDistance(std::string_view a, std::string_view b);

// Of `words`, the first at the least edit distance from `typed`. Requires: words not empty.
const std::string& nearestWord(std::string_view typed, const std::vector<std::string>& words);

}  // namespace vellumo::frontend
