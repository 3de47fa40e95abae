/*
 * The tests check how sort keys are built and how they are gathered from a data file. The SortKey
 * tests pass a spec, a record text and a record number straight to makeSortKey. The ExtractKeys
 * tests place file bytes on a fake disk and go through Extraction, which opens the file and hands
 * it to extractKeys with the text store and the key array. Expected fatal stops are compared as
 * the text that stopLine returns.
 */
#include "dbfiles/key_extraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "base/fatal_stop.h"
#include "base/four_digits.h"
#include "dbfiles/open_files.h"
#include "fakes/fake_disk.h"
#include "fakes/stop_line.h"

namespace vellumo {
namespace {

using fakes::stopLine;

// Slots count from 1: the pre-increment leaves fields[0] untouched, and count ends as the index of
// the last field. Two fields fill fields[1] and fields[2].
SortSpec specOf(std::initializer_list<SortField> fields) {
  SortSpec spec;
  for (const SortField& f : fields) spec.fields[++spec.count] = f;
  return spec;
}

// Records of `width` text bytes each followed by the one byte never looked at.
std::string dataFile(std::initializer_list<std::string> texts, int width) {
  std::string bytes;
  for (const std::string& t : texts) {
    std::string record = t;
    // Pads a short text with blanks and cuts a long one, so "CCC" at width 6 becomes the 7 bytes
    // "CCC   ~".
    record.resize(static_cast<size_t>(width), ' ');
    bytes += record + '~';
  }
  return bytes;
}

TEST(SortKey, RightJustifiedAgeThenName) {
  // AGE# at column 11, key length -3; NAME at column 1, four of its ten columns.
  const SortSpec spec = specOf({{11, -3}, {1, 4}});
  // Columns 11 to 13 hold "42 ", which becomes " 42"; then come "SMIT" and the record number in
  // four digits.
  EXPECT_EQ(" 42SMIT0007", makeSortKey(spec, "SMITH     42 ", 7));
}

TEST(SortKey, SlicesAtTheEndOfTheRecordText) {
  // A slice is never padded to its stated length. Columns 4 to 8 of "ABCDEF" give just "DEF", and
  // {4, -5} on "ABCD  " justifies the three characters that exist, "D  ", into "  D" rather than
  // five.
  const struct {
    const char* name;
    SortSpec spec;
    const char* text;
    int record;
    const char* key;
  } cases[] = {
      {"a slice cut short", specOf({{4, 5}, {1, 2}}), "ABCDEF", 1, "DEFAB0001"},
      {"a slice that starts beyond the text", specOf({{7, 3}, {1, 2}}), "ABCDEF", 2, "AB0002"},
      {"a slice that starts at the last column", specOf({{6, 3}}), "ABCDEF", 3, "F0003"},
      {"a right-justified slice cut short", specOf({{4, -5}}), "ABCD  ", 4, "  D0004"},
      {"a field chosen twice", specOf({{2, 2}, {2, 2}}), "ABCDEF", 12, "BCBC0012"},
      {"no sort field", specOf({}), "ABCDEF", 2000, "2000"},
      {"an empty record text", specOf({{1, 3}}), "", 9, "0009"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.key, makeSortKey(c.spec, c.text, c.record)) << c.name;
  // Only blanks move: the zero byte keeps its place before the trailing blank.
  const std::string zeros("7\0 ", 3);
  // The explicit lengths keep the zero byte, at which a plain literal would end.
  EXPECT_EQ(std::string(" 7\0", 3) + "0005", makeSortKey(specOf({{1, -3}}), zeros, 5));
}

TEST(SortKey, StartBeforeTheFirstColumnIsIllegal) {
  // The valid first field does not help: one bad start anywhere in the spec stops the key.
  EXPECT_EQ("Illegal function call at address 0006:0002", stopLine([] {
              makeSortKey(specOf({{1, 2}, {0, 2}}), "ABCDEF", 1);
            }));
  EXPECT_EQ("Illegal function call at address 0006:0002", stopLine([] {
              makeSortKey(specOf({{-5, 2}}), "ABCDEF", 1);
            }));
}

TEST(SortKey, RightJustifyMovesOnlyTrailingBlanks) {
  const struct {
    std::string slice, justified;
  } cases[] = {
      {"42 ", " 42"},
      {"7  ", "  7"},
      {"1 2 ", " 1 2"},
      {"    ", "    "},
      {"AB  ", "  AB"},
      {" AB ", "  AB"},
      {"12  ", "  12"},
      {"ABC", "ABC"},
      {"", ""},
      {"A", "A"},
      {std::string("5\0", 2), std::string("5\0", 2)},
      {std::string("5 \0", 3), std::string("5 \0", 3)},
  };
  for (const auto& c : cases) {
    // The whole record text as one right-justified slice, before the record number.
    const auto length = static_cast<int16_t>(c.slice.size());
    // For the empty slice the length is 0, so the field is {1, 0} and the key is the record number
    // alone.
    const std::string key = makeSortKey(specOf({{1, static_cast<int16_t>(-length)}}), c.slice, 1);
    EXPECT_EQ(c.justified + "0001", key) << '"' << c.slice << '"';
  }
}

// The rule as stated, one character at a time: as often as the slice has characters, a
// trailing blank is taken off the end and put in front.
std::string justifiedOneAtATime(std::string slice) {
  // Each pass keeps the size, so the bound holds still. "42 " becomes " 42" in the first pass and
  // the other two find '2' at the end; an all-blank slice comes out as it went in.
  for (size_t i = 0; i < slice.size(); ++i) {
    if (slice.back() == ' ') {
      slice.pop_back();
      slice.insert(slice.begin(), ' ');
    }
  }
  return slice;
}

TEST(SortKey, SlicesOfEveryLengthAreCopiedAndJustifiedWhole) {
  // Slices of 1 to 40 characters with 0 to all of them trailing blanks, taken as they stand
  // and right-justified, at an odd column, and followed by a second slice.
  for (int length = 1; length <= 40; ++length) {
    for (int blanks = 0; blanks <= length; ++blanks) {
      std::string slice;
      // Steps of 7 through 26 letters repeat only after 26 characters, so a shifted or lost piece
      // of a long slice changes the text.
      for (int i = 0; i < length - blanks; ++i)
        slice += static_cast<char>('a' + (i * 7 + length) % 26);
      slice.append(static_cast<size_t>(blanks), ' ');
      // The '#' moves the slice to column 2, so it ends at column length + 1 and "XYZ" starts at
      // length + 2. The 'Z' must not reach the key.
      const std::string text = "#" + slice + "XYZ";
      const auto l = static_cast<int16_t>(length);
      const auto next = static_cast<int16_t>(length + 2);
      EXPECT_EQ(slice + "XY0003", makeSortKey(specOf({{2, l}, {next, 2}}), text, 3))
          << length << " with " << blanks << " blanks";
      EXPECT_EQ(justifiedOneAtATime(slice) + "XY0003",
                makeSortKey(specOf({{2, static_cast<int16_t>(-l)}, {next, 2}}), text, 3))
          << length << " with " << blanks << " blanks, right-justified";
    }
  }
}

// Fill the disk, and change the handoff or spec, before calling run. Members are destroyed in
// reverse order, so files goes before the store and the disk that its data file was opened with.
struct Extraction {
  fakes::FakeDisk disk;
  TextStore store;
  KeyArray keys;
  OpenFiles files;
  HandoffRecord handoff{"PEOPLE", 6, 20, 80};
  SortSpec spec = specOf({{1, 6}});

  int16_t run() {
    files.data = openDataFile(handoff, disk, store);
    return extractKeys(spec, *files.data, store, keys);
  }
};

TEST(ExtractKeys, DataEndsAtTheEndMarkerOrTheEndOfTheFile) {
  // Only a backslash in the first column ends the data, whatever follows it in the record. A last
  // record with some bytes missing still counts.
  const struct {
    const char* name;
    std::string file;
    int16_t count;
  } cases[] = {
      {"an end marker in the middle", dataFile({"CCC", "AAA", "\\", "BBB"}, 6), 2},
      {"an end marker first", dataFile({"\\XYZ", "AAA"}, 6), 0},
      {"a backslash later in the record is text", dataFile({"A\\", "\\"}, 6), 1},
      {"no end marker", dataFile({"CCC", "AAA", "BBB"}, 6), 3},
      {"an empty file", "", 0},
      {"the last record cut short", dataFile({"CCC"}, 6) + "AB", 2},
  };
  for (const auto& c : cases) {
    Extraction x;
    x.disk.files["PEOPLE.DTA"] = c.file;
    EXPECT_EQ(c.count, x.run()) << c.name;
    EXPECT_NE(nullptr, x.files.data) << c.name << ": the data file stays open";
    // Keys are numbered from 1; the slots on both sides of the filled range must stay empty.
    EXPECT_EQ("", x.keys[0]) << c.name;
    EXPECT_EQ("", x.keys[c.count + 1]) << c.name;
  }
  Extraction x;
  x.disk.files["PEOPLE.DTA"] = dataFile({"CCC", "A\\"}, 6) + "AB";
  ASSERT_EQ(3, x.run());
  EXPECT_EQ("CCC   0001", x.keys[1]);
  EXPECT_EQ("A\\    0002", x.keys[2]);
  // Bytes missing from the cut record read as zero bytes, not blanks.
  EXPECT_EQ(std::string("AB\0\0\0\0", 6) + "0003", x.keys[3]);
}

TEST(ExtractKeys, AtMostTwoThousandRecords) {
  for (const int records : {1999, 2000, 2001, 2500}) {
    for (const bool marker : {false, true}) {
      Extraction x;
      x.handoff.dataRecordLength = 3;
      x.spec = specOf({{1, 3}});
      std::string bytes;
      // One digit per record keeps each at 4 bytes: three of text and the '~'.
      for (int r = 1; r <= records; ++r) bytes += "R" + std::to_string(r % 10) + "x~";
      if (marker) bytes += "\\  ~";
      x.disk.files["PEOPLE.DTA"] = bytes;
      const int16_t expected = static_cast<int16_t>(std::min(records, 2000));
      EXPECT_EQ(expected, x.run()) << records << (marker ? " and an end marker" : "");
      // Below the limit one more read finds the marker or the end of the file: 1999 records take
      // 2000 reads. From 2000 records on, no extra read happens, even with a marker next.
      EXPECT_EQ(expected, x.disk.reads - (records < 2000 ? 1 : 0))
          << records << ": record 2001 is never read";
      EXPECT_EQ("R1x0001", x.keys[1]);
      EXPECT_EQ(std::string("R") + std::to_string(expected % 10) + "x" + fourDigitNumber(expected),
                x.keys[expected]);
    }
  }
}

TEST(ExtractKeys, KeysAreAccountedInTheTextStore) {
  Extraction x;
  x.disk.files["PEOPLE.DTA"] = dataFile({"AAA", "BBB", "\\"}, 6);
  x.run();
  // The data file's buffer of 7 bytes takes 10 and two keys of 10 characters 12 each: n + 2,
  // rounded up to an even number.
  EXPECT_EQ(10 + 2 * 12, x.store.used());

  Extraction small;
  // Room for the buffer and the first key leaves 1 byte, so the second key stops the run.
  small.store = TextStore(10 + 12 + 1);
  small.disk.files["PEOPLE.DTA"] = dataFile({"AAA", "BBB", "\\"}, 6);
  EXPECT_EQ("Out of string space at address 000A:0001", stopLine([&] { small.run(); }));
}

TEST(ExtractKeys, MissingDataFileStopsWithoutCreatingOne) {
  Extraction x;
  EXPECT_EQ("File not found at address 0006:0001", stopLine([&] { x.run(); }));
  EXPECT_TRUE(x.disk.created.empty());
  EXPECT_TRUE(x.disk.files.empty());
  EXPECT_TRUE(x.files.empty());
  EXPECT_EQ(0, x.store.used());
}

TEST(ExtractKeys, RecordTextWidthAtItsLimits) {
  {
    // Records of 32768 bytes: the 16-bit width plus the byte after it.
    Extraction x;
    x.handoff.dataRecordLength = 32767;
    x.spec = specOf({{32765, 5}, {1, 1}});
    std::string first(32768, 'a');
    // Offsets 32764 to 32767 are columns 32765 to 32768. The text ends at column 32767, so the
    // slice gives "WXY" and 'Z' is the byte never looked at.
    first.replace(32764, 4, "WXYZ");
    x.disk.files["PEOPLE.DTA"] = first + "\\";
    ASSERT_EQ(1, x.run());
    EXPECT_EQ("WXYa0001", x.keys[1]);
  }
  {
    // An empty record text is never an end marker: every byte is a record.
    Extraction x;
    x.handoff.dataRecordLength = 0;
    x.spec = specOf({{1, 2}});
    // Each record is one byte here, and the slice finds no text, which leaves only the record
    // number as key.
    x.disk.files["PEOPLE.DTA"] = "\\ab";
    ASSERT_EQ(3, x.run());
    EXPECT_EQ("0003", x.keys[3]);
  }
  for (const int16_t width : {-1, -2, -32768}) {
    Extraction x;
    x.handoff.dataRecordLength = width;
    x.disk.files["PEOPLE.DTA"] = "AAA";
    EXPECT_EQ("Illegal function call at address 0005:0004", stopLine([&] { x.run(); })) << width;
  }
}

TEST(ExtractKeys, SliceBeforeTheFirstColumnStopsAtTheFirstRecord) {
  Extraction x;
  x.spec = specOf({{0, 2}});
  x.disk.files["PEOPLE.DTA"] = dataFile({"\\"}, 6);
  // The marker is recognised before a key is built, so the bad field goes unnoticed until a real
  // record arrives.
  EXPECT_EQ(0, x.run());
  Extraction y;
  y.spec = specOf({{0, 2}});
  y.disk.files["PEOPLE.DTA"] = dataFile({"AAA"}, 6);
  EXPECT_EQ("Illegal function call at address 0006:0002", stopLine([&] { y.run(); }));
}

}  // namespace
}  // namespace vellumo
