/*
 * Finds the listed word that takes the fewest edits to reach from a typed one, by filling a
 * distance table row by row for each word.
 */
#include "frontend/nearest_word.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstddef>
#include <vector>

namespace vellumo::frontend {

namespace {

bool sameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

int editDistance(std::string_view a, std::string_view b) {
  // Three rows of the table of distances between the prefixes: the one before the last, the
  // last, and the one being made.
  std::vector<int> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  // From an empty prefix of a, reaching j characters of b takes j insertions.
  for (size_t j = 0; j <= b.size(); ++j) last[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); ++j) {
      const int change = sameLetter(a[i - 1], b[j - 1]) ? 0 : 1;
      // In order: leave out a's character, put in b's, or change one into the other, free when
      // they match.
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
      // A swap of neighbours costs one step, so "lsit" is 1 from "list", not 2.
      if (i > 1 && j > 1 && sameLetter(a[i - 1], b[j - 2]) && sameLetter(a[i - 2], b[j - 1]))
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    // The two swaps move each row back one place; the oldest becomes scratch space for the next
    // round.
    before.swap(last);
    last.swap(row);
  }
  return last[b.size()];
}

const std::string& nearestWord(std::string_view typed, const std::vector<std::string>& words) {
  assert(!words.empty());
  const std::string* nearest = &words.front();
  int least = editDistance(typed, *nearest);
  for (const std::string& word : words) {
    const int distance = editDistance(typed, word);
    // Strictly less, so the earlier word wins a tie.
    if (distance < least) {
      least = distance;
      nearest = &word;
    }
  }
  return *nearest;
}

}  // namespace vellumo::frontend
