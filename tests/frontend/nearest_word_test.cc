/*
 * Checks the count of edit steps between two words, then the choice of the command that needs the
 * fewest, with letter case ignored in both.
 */
#include "frontend/nearest_word.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumo::frontend {
namespace {

TEST(NearestWord, EditDistanceCountsEachStep) {
  const struct {
    const char* a;
    const char* b;
    // Swapping two neighbouring letters is a single step, as in "lsit" for "list"; "kitten" to
    // "sitting" takes three, two letters changed and one added.
    int distance;
  } cases[] = {
      {"", "", 0},        {"list", "list", 0}, {"LIST", "list", 0},     {"lisst", "list", 1},
      {"lst", "list", 1}, {"lsit", "list", 1}, {"exprot", "export", 1}, {"kitten", "sitting", 3},
      {"", "sort", 4},    {"sort", "", 4},     {"chekc", "check", 1},   {"brwose", "browse", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.distance, editDistance(c.a, c.b)) << c.a << " " << c.b;
    EXPECT_EQ(c.distance, editDistance(c.b, c.a)) << c.b << " " << c.a;
  }
}

TEST(NearestWord, TheFirstOfTheNearestIsTaken) {
  const std::vector<std::string> commands = {"import", "browse", "sort", "check", "list", "export"};
  const struct {
    const char* typed;
    // Some command is named even when none resembles the typed word, as "xyzw" shows.
    const char* nearest;
  } cases[] = {
      {"lisst", "list"},
      {"improt", "import"},
      {"CHECK", "check"},
      {"exprt", "export"},
      {"brows", "browse"},
      {"sotr", "sort"},
      // Four steps from "sort" and from "list", more from the others: the first of the two.
      {"xyzw", "sort"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.nearest, nearestWord(c.typed, commands)) << c.typed;
}

}  // namespace
}  // namespace vellumo::frontend
