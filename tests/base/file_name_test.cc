/*
 * Checks which names diskFileName accepts and in what form it hands them back: a leading drive
 * letter and colon are cut off, and the rest keeps its case and its bytes. A refused name comes
 * back as an empty optional.
 */
#include "base/file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vellumo {
namespace {

TEST(FileName, AcceptedNamesAreLookedUpWithoutTheDrive) {
  const struct {
    std::string name;
    const char* found;
  } cases[] = {
      {"CHAIN.EZ", "CHAIN.EZ"},         {"PEOPLE.HDR", "PEOPLE.HDR"},
      {"people.hdr", "people.hdr"},     {"A.B", "A.B"},
      {"ABCDEFGH.XYZ", "ABCDEFGH.XYZ"}, {"ABCDEFGH", "ABCDEFGH"},
      {"B:PEOPLE.DTA", "PEOPLE.DTA"},   {"c:X.INX", "X.INX"},
      {"MY DB.HDR", "MY DB.HDR"},       {"\x81\xE9.HDR", "\x81\xE9.HDR"},
  };
  for (const auto& c : cases) {
    // The assertion has to come before the comparison, which dereferences the optional.
    const auto found = diskFileName(c.name);
    ASSERT_TRUE(found.has_value()) << c.name;
    EXPECT_EQ(c.found, *found) << c.name;
  }
}

TEST(FileName, UnusableNamesAreRefused) {
  const struct {
    // A std::string and not a char pointer, because one row has a zero byte inside; its explicit
    // length of 10 keeps the characters behind that byte.
    std::string name;
    const char* why;
  } cases[] = {
      {"", "empty"},
      {".HDR", "empty name part"},
      {"B:", "only a drive"},
      {"B:.HDR", "empty name part after the drive"},
      {"ABCDEFGHI.HDR", "name part of 9"},
      {"ABCDEFGHI", "name part of 9 without extension"},
      {".", "a point"},
      {"..", "the directory above"},
      {"..\\PEOPLE.HDR", "a path upwards"},
      {"../PEOPLE.HDR", "a path upwards with a slash"},
      {"DIR/PEOPLE.HDR", "a directory"},
      {"/etc/passwd", "an absolute path"},
      {"DIR\\X.HDR", "a backslash"},
      {"A.B.C", "a second point"},
      {"PEOPLE..HDR", "two points"},
      {"PEOPLE.", "a point with no extension"},
      {"PEOPLE.HDRX", "extension of 4"},
      {"PE:OPLE.HDR", "a colon inside"},
      {"B:C:X.HDR", "a second drive"},
      {"1:X.HDR", "a drive that is no letter"},
      {std::string("PE\0PLE.HDR", 10), "a zero byte"},
      {"PEOPLE\r.HDR", "a carriage return"},
      {"PEOPLE.H\x1F", "code 31"},
      {"PEOPLE.H\x7F", "code 127"},
      {"\tX.HDR", "a tab"},
  };
  // The reason is printed in place of the name, since some of these names are empty or hold
  // control characters.
  for (const auto& c : cases) EXPECT_FALSE(diskFileName(c.name).has_value()) << c.why;
}

}  // namespace
}  // namespace vellumo
