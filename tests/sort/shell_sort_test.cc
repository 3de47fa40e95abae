#include "sort/shell_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fakes/recording_progress.h"
#include "fakes/slot_texts.h"

namespace vellumo {
namespace {

std::string fourDigits(int n) {
  std::string text = std::to_string(n);
  return std::string(4 - text.size(), '0') + text;
}

// Keys of the usual form: a random slice of letters, digits and blanks, then a distinct
// four-digit record number.
std::vector<std::string> randomKeys(int n, int sliceLength, unsigned seed) {
  std::mt19937 random(seed);
  const std::string alphabet = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::vector<std::string> keys;
  for (int r = 1; r <= n; ++r) {
    std::string key;
    for (int i = 0; i < sliceLength; ++i) key += alphabet[pick(random)];
    keys.push_back(key + fourDigits(r));
  }
  return keys;
}

// Puts texts into slots 1.. and marks the slots above them so a touch shows.
KeyArray keyArrayOf(const std::vector<std::string>& texts) {
  KeyArray keys;
  for (size_t i = 0; i < texts.size(); ++i) keys[i + 1] = texts[i];
  for (size_t i = texts.size() + 1; i < keys.size(); ++i) keys[i] = "above " + std::to_string(i);
  return keys;
}

// Sorts texts with shellSort and checks slots 0, 1..n and the slots above n in full.
void expectSortsLikeStdSort(const std::vector<std::string>& texts, const std::string& label) {
  KeyArray keys = keyArrayOf(texts);
  fakes::RecordingProgress progress;
  shellSort(keys, static_cast<int>(texts.size()), progress);

  std::vector<std::string> expected = texts;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ("", keys[0]) << label;
  const std::vector<std::string> sorted = fakes::slotTexts(keys, 1, texts.size() + 1);
  EXPECT_EQ(expected, sorted) << label;
  for (size_t i = texts.size() + 1; i < keys.size(); ++i) {
    ASSERT_EQ("above " + std::to_string(i), keys[i]) << label << " slot " << i;
  }
}

TEST(ShellSort, GapsFollowTheRecordCount) {
  const struct {
    int n;
    std::vector<int> gaps;
  } cases[] = {
      {0, {}},
      {1, {}},
      {2, {1}},
      {9, {1}},
      {10, {3, 1}},
      {41, {9, 1}},
      {42, {9, 5, 1}},
      {169, {34, 5, 1}},
      {170, {35, 21, 5, 1}},
      {500, {101, 21, 5, 1}},
      {681, {137, 21, 5, 1}},
      {682, {137, 85, 21, 5, 1}},
      {2000, {401, 85, 21, 5, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.gaps, shellGaps(c.n)) << "n = " << c.n;
}

TEST(ShellSort, ReportsEachPassCountingDownThenTheEnd) {
  const struct {
    int n;
    std::vector<int> reports;  // each pass's number, 0 for the end
  } cases[] = {
      {0, {0}},
      {1, {0}},
      {2, {1, 0}},
      {9, {1, 0}},
      {10, {2, 1, 0}},
      {500, {4, 3, 2, 1, 0}},
      {2000, {5, 4, 3, 2, 1, 0}},
  };
  for (const auto& c : cases) {
    KeyArray keys = keyArrayOf(randomKeys(c.n, 6, 7));
    fakes::RecordingProgress progress;
    shellSort(keys, c.n, progress);
    EXPECT_EQ(c.reports, progress.reports) << "n = " << c.n;
  }
}

TEST(ShellSort, OrdersKeysOfOneLengthLikeStdSort) {
  for (int n : {2, 3, 9, 10, 41, 42, 169, 170, 500, 681, 682, 1999, 2000}) {
    expectSortsLikeStdSort(randomKeys(n, 8, static_cast<unsigned>(n)), "n = " + std::to_string(n));
  }
}

TEST(ShellSort, OrdersTextsOfDifferentLengthsByUnsignedCodes) {
  const std::vector<std::string> texts = {"ABC", "AB",    "B", "A",  "ABD",  "AB ",  "a",
                                          "Z",   "0",     " ", "AC", "\x80", "\xff", "A\xe9",
                                          "Az",  "A\x7f", "b", "ba", "ABCD", "9"};
  expectSortsLikeStdSort(texts, "mixed lengths");

  KeyArray keys = keyArrayOf({"ABC", "AB", "\xff", "B", "ZZZZ"});
  fakes::RecordingProgress progress;
  shellSort(keys, 5, progress);
  const std::vector<std::string> expected = {"AB", "ABC", "B", "ZZZZ", "\xff"};
  EXPECT_EQ(expected, fakes::slotTexts(keys, 1, 6));
}

TEST(ShellSort, RandomTextsOfRandomLengthsSortLikeStdSort) {
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> length(1, 12);
  std::uniform_int_distribution<int> code(0, 255);
  std::set<std::string> distinct;
  while (distinct.size() < 700) {
    std::string text;
    for (int i = length(random); i > 0; --i) text += static_cast<char>(code(random));
    distinct.insert(text);
  }
  std::vector<std::string> texts(distinct.begin(), distinct.end());
  std::shuffle(texts.begin(), texts.end(), random);
  expectSortsLikeStdSort(texts, "random lengths and codes");
}

// Keys compare eight characters at a time: the first difference decides wherever it falls,
// in or after the first eight, on either side of code 128, and a key that begins another
// comes first.
TEST(ShellSort, TextsSharingLongPrefixesSortByTheirFirstDifference) {
  std::vector<std::string> texts;
  const std::string prefix = "SMITH JOHN 0042 X";  // 17 characters
  for (size_t at = 0; at <= prefix.size(); ++at) {
    for (const char c : {'\x00', ' ', 'A', '\x7f', '\x80', '\xff'}) {
      std::string text = prefix.substr(0, at) + c + prefix.substr(at);
      texts.push_back(text);
      texts.push_back(text.substr(0, at + 1));
    }
  }
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  std::mt19937 random(8);
  std::shuffle(texts.begin(), texts.end(), random);
  expectSortsLikeStdSort(texts, "long common prefixes");
}

// Zero bytes are characters like any other: a text of zero bytes is longer than the empty
// slot 0 and so after it, and of two texts that differ only by trailing zero bytes the
// shorter comes first, also where they agree on a long run of first characters.
TEST(ShellSort, TrailingZeroBytesMakeATextLonger) {
  std::vector<std::string> texts;
  for (const size_t n : {1, 2, 7, 8, 9, 12, 13, 14, 15, 16, 17}) {
    texts.push_back(std::string(n, '\0'));
    texts.push_back("AB" + std::string(n, '\0'));
    texts.push_back(std::string(n, '\0') + "0005");
  }
  texts.push_back("AB");
  std::mt19937 random(5);
  std::shuffle(texts.begin(), texts.end(), random);
  expectSortsLikeStdSort(texts, "zero bytes");
}

TEST(ShellSort, SmallCountsLeaveTheSlotsAsTheyWere) {
  std::vector<std::string> expected = {"", "ZZZ0001", "AAA0002"};
  for (size_t i = 3; i < KeyArray::SLOTS; ++i) expected.push_back("above " + std::to_string(i));
  for (int n : {0, 1}) {
    KeyArray keys = keyArrayOf({"ZZZ0001", "AAA0002"});
    fakes::RecordingProgress progress;
    shellSort(keys, n, progress);
    EXPECT_EQ(expected, fakes::slotTexts(keys, 0)) << "n = " << n;
  }
}

TEST(ShellSort, TwoKeysOutOfOrderAreSwapped) {
  KeyArray keys = keyArrayOf({"B0001", "A0002"});
  fakes::RecordingProgress progress;
  shellSort(keys, 2, progress);
  EXPECT_EQ("", keys[0]);
  EXPECT_EQ("A0002", keys[1]);
  EXPECT_EQ("B0001", keys[2]);
  EXPECT_EQ("above 3", keys[3]);
}

TEST(ShellSort, MovesKeysWithoutMakingOrLosingAny) {
  // Keys longer than the sixteen bytes that the passes compare at a time: the sort moves
  // whole texts, so the texts after it are the texts before it, in order.
  expectSortsLikeStdSort(randomKeys(500, 40, 3), "keys of 44 characters");
}

}  // namespace
}  // namespace vellumo
