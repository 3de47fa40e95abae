/*
 * Checks the on-disk layout arithmetic: sizes rounded up to 128-byte blocks, the end marker
 * record, an index without entries, and the test that refuses a record beginning with the marker.
 */
#include "base/file_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace vellumo {
namespace {

TEST(FileLayout, WholeBlocks) {
  const struct {
    size_t n;
    size_t blocks;
  } cases[] = {{0, 0}, {1, 128}, {127, 128}, {128, 128}, {129, 256}, {32768, 32768}};
  for (const auto& c : cases) EXPECT_EQ(c.blocks, wholeBlocks(c.n)) << c.n;
  // Padding is NUL bytes, 2 + 126 = 128 here; a text that already fills its block gets no further
  // one.
  EXPECT_EQ(std::string("ab") + std::string(126, '\0'), blockPadded("ab"));
  EXPECT_EQ(std::string(128, 'x'), blockPadded(std::string(128, 'x')));
}

TEST(FileLayout, EndMarkerRecordAndEmptyIndex) {
  EXPECT_EQ("\\", endMarkerRecord(1));
  EXPECT_EQ("\\         ", endMarkerRecord(10));
  // Spaces fill the marker record, then NULs the block: 10 + 118 = 128. A length of 129 spills
  // into a second block.
  EXPECT_EQ("\\         " + std::string(118, '\0'), emptyIndex(10));
  EXPECT_EQ("\\" + std::string(127, ' '), emptyIndex(128));
  EXPECT_EQ("\\" + std::string(128, ' ') + std::string(127, '\0'), emptyIndex(129));
}

// The one rule every writer of records refuses a record by, and its line.
TEST(FileLayout, ARecordMayNotBeginWithTheEndMarker) {
  const struct {
    const char* text;
    bool begins;
  } cases[] = {{"", false},      {"\\", true},    {"\\ANN 42", true}, {" \\", false},
               {"ANN\\", false}, {"/ANN", false}, {"|", false},       {"\x1c", false}};
  for (const auto& c : cases) EXPECT_EQ(c.begins, beginsWithEndMarker(c.text)) << c.text;
  EXPECT_EQ(std::string("a record cannot begin with \\, which ends the data"), END_MARKER_REFUSAL);
}

}  // namespace
}  // namespace vellumo
