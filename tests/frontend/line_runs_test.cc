#include "frontend/line_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumo::frontend {
namespace {

TEST(LineRuns, TheFirstRunsAndTheCount) {
  const struct {
    std::vector<int> lines;
    const char* text;
  } cases[] = {
      {{7}, "line 7"},
      {{2, 3}, "lines 2-3 (2 lines)"},
      {{2, 4}, "lines 2 and 4 (2 lines)"},
      {{2, 5, 6, 7, 9}, "lines 2, 5-7 and 9 (5 lines)"},
      {{1, 3, 5, 7, 9, 10}, "lines 1, 3, 5, 7 and 9-10 (6 lines)"},
      // Past five runs only the count grows: a run after them is not joined to the fifth.
      {{1, 3, 5, 7, 9, 11, 12}, "lines 1, 3, 5, 7, 9, ... (7 lines)"},
      {{1, 3, 5, 7, 9, 10, 12, 13}, "lines 1, 3, 5, 7, 9-10, ... (8 lines)"},
  };
  for (const auto& c : cases) {
    LineRuns runs;
    for (int line : c.lines) runs.add(line);
    EXPECT_EQ(c.text, runs.text()) << c.text;
    EXPECT_EQ(static_cast<int>(c.lines.size()), runs.count()) << c.text;
  }
  LineRuns many;
  for (int line = 2; line <= 1463; ++line) many.add(line);
  EXPECT_EQ("lines 2-1463 (1462 lines)", many.text());
}

// Lines handed on in runs of their own (blank lines before a row) join the lines before them
// as the lines one by one would.
TEST(LineRuns, LaterRunsJoinAsLinesOneByOne) {
  const struct {
    std::vector<int> before;
    std::vector<int> later;
  } cases[] = {
      {{1, 2}, {3, 7}},
      {{1, 3, 5, 7}, {9, 10, 12}},
      {{1, 3, 5, 7, 9, 11}, {12, 13}},
      {{}, {4, 5, 6}},
  };
  for (const auto& c : cases) {
    LineRuns joined;
    LineRuns oneByOne;
    LineRuns later;
    for (int line : c.before) {
      joined.add(line);
      oneByOne.add(line);
    }
    for (int line : c.later) {
      later.add(line);
      oneByOne.add(line);
    }
    joined.add(later);
    EXPECT_EQ(oneByOne.text(), joined.text());
    EXPECT_EQ(oneByOne.count(), joined.count());
  }
}

}  // namespace
}  // namespace vellumo::frontend
