/*
 * Checks text files from disk to items and back. readTextFile opens a file and returns an
 * ItemReader that fetches blocks of 128 bytes as the items need them, which the tests observe
 * through the fake disk's count of reads. For writing, WriteFormLine collects the items of one
 * line, and closedTextFile adds the end-of-file byte and fills up to whole blocks; the round trip
 * test feeds that result to an ItemReader again.
 */
#include "base/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal_stop.h"
#include "fakes/fake_disk.h"
#include "fakes/stop_line.h"
#include "fakes/whole_text.h"

namespace vellumo {
namespace {

using platform::DiskResult;

// The first site is reported when the file cannot be found, the second when reading a block fails.
constexpr TextFileSites SITES{{0x0003, 0x00F2}, {0x0003, 0x00F3}};
constexpr StopSite PAST_END{0x0003, 0x00F4};

// The stop that opening `name` and reading every item of it ends in.
std::string stopLineOf(fakes::FakeDisk& disk, const std::string& name) {
  // Opening belongs inside the try block too, since a missing file stops there, before there is a
  // reader.
  try {
    ItemReader reader = readTextFile(disk, name, SITES);
    while (!reader.atEnd()) reader.readTextItem(PAST_END);
  } catch (const FatalStop& stop) {
    return stop.line();
  }
  return "no stop";
}

TEST(TextFile, ReadsEveryBlockUpToThePhysicalEnd) {
  fakes::FakeDisk disk;
  // Three blocks, the last one short: an item across each block boundary.
  const std::string first(126, 'a');
  const std::string second(140, 'b');
  disk.files["LONG.TXT"] = first + "\r\n" + second + "\r\nEND";
  ItemReader reader = readTextFile(disk, "LONG.TXT", SITES);
  EXPECT_EQ(first, reader.readTextItem(PAST_END));
  EXPECT_EQ(second, reader.readTextItem(PAST_END));
  EXPECT_EQ("END", reader.readTextItem(PAST_END));
  EXPECT_TRUE(reader.atEnd());
  // The content has 126 + 2 + 140 + 2 + 3 = 273 bytes, which is two full blocks and one of 17
  // bytes. The short block already shows the end, so no fourth read follows.
  EXPECT_EQ(3, disk.reads);
}

TEST(TextFile, AFileOfWholeBlocksIsReadToItsEnd) {
  fakes::FakeDisk disk;
  disk.files["TWO.TXT"] = std::string(254, 'x') + "\r\n";
  ItemReader reader = readTextFile(disk, "TWO.TXT", SITES);
  EXPECT_EQ(std::string(254, 'x'), reader.readTextItem(PAST_END));
  EXPECT_TRUE(reader.atEnd());
  // The 256 bytes fill two blocks exactly, so only a third read, which brings nothing, shows that
  // the file has ended.
  EXPECT_EQ(3, disk.reads);
}

TEST(TextFile, NothingAfterTheEndOfFileByteIsRead) {
  fakes::FakeDisk disk;
  disk.files["CUT.TXT"] = "A\r\n\x1a" + std::string(1000, 'z');
  ItemReader reader = readTextFile(disk, "CUT.TXT", SITES);
  EXPECT_EQ("A", reader.readTextItem(PAST_END));
  EXPECT_TRUE(reader.atEnd());
  // The end-of-file byte lies in the first block, so the blocks behind it are not fetched even to
  // answer atEnd.
  EXPECT_EQ(1, disk.reads);
}

// A file is read only as far as the items asked for reach, whatever its size: the first item
// of a 1 MiB file takes the blocks it spans and no more.
TEST(TextFile, IsReadOnlyAsFarAsTheItemsNeed) {
  fakes::FakeDisk disk;
  // The quoted name and its comma take 7 bytes. The next item then runs to byte 7 + 255 = 262,
  // past the 256 bytes of two blocks.
  disk.files["BIG.TXT"] = "\"NAME\"," + std::string(200, '7') + std::string(1 << 20, 'z');
  ItemReader reader = readTextFile(disk, "BIG.TXT", SITES);
  EXPECT_EQ("NAME", reader.readTextItem(PAST_END));
  EXPECT_EQ(1, disk.reads);
  // The next item, 255 characters (200 sevens, then letters), ends in the third block.
  // As a number it is far too large.
  EXPECT_EQ("Overflow at address 0003:00F4",
            fakes::stopLine([&] { reader.readIntegerItem(PAST_END, PAST_END); }));
  EXPECT_EQ(3, disk.reads);
}

TEST(TextFile, FindsAFileWhateverTheCaseOfItsName) {
  fakes::FakeDisk disk;
  disk.files["people.hdr"] = "NAME,20\r\n";
  ItemReader reader = readTextFile(disk, "PEOPLE.HDR", SITES);
  EXPECT_EQ("NAME", reader.readTextItem(PAST_END));
}

TEST(TextFile, ReadingStops) {
  fakes::FakeDisk disk;
  // 300 bytes take three reads (128, 128 and 44 bytes), so the loop below makes each of them fail
  // once.
  disk.files["THERE.TXT"] = std::string(300, 'x');
  EXPECT_EQ("File not found at address 0003:00F2", stopLineOf(disk, "MISSING.TXT"));
  for (int failing = 1; failing <= 3; ++failing) {
    disk.failReadNumber(failing);
    EXPECT_EQ("Device I/O Error at address 0003:00F3", stopLineOf(disk, "THERE.TXT"))
        << "read " << failing;
    disk.failReadNumber(1000);
  }
}

// Texts are put in quotes and numbers are not, with commas only between items; finished() adds the
// line end, even to a line without items. A quotation mark inside a text is written as it is, not
// doubled.
TEST(WriteForm, LinesOfItems) {
  EXPECT_EQ("\"PEOPLE\",-120\r\n", WriteFormLine().text("PEOPLE").number(-120).finished());
  EXPECT_EQ("0\r\n", WriteFormLine().number(0).finished());
  EXPECT_EQ("\"\"\r\n", WriteFormLine().text("").finished());
  EXPECT_EQ("\r\n", WriteFormLine().finished());
  EXPECT_EQ("\" A \",\"\"B\",7,-1,\"x\"\r\n",
            WriteFormLine().text(" A ").text("\"B").number(7).number(-1).text("x").finished());
}

// The number behind each text shows that the reader left the quoted item at the right place. The
// texts stay within 255 characters, the longest item a single read returns, and contain no
// quotation mark, which would end the item early.
TEST(WriteForm, TextsReadBackUnchanged) {
  const std::vector<std::string> texts = {
      "PEOPLE", "  two  blanks  ", "",          "a,b",
      "x\r\ny", "tab\there",       "\xE9t\xE9", std::string(255, 'w')};
  for (const auto& text : texts) {
    ItemReader reader =
        fakes::itemReaderOf(closedTextFile(WriteFormLine().text(text).number(-5).finished()));
    EXPECT_EQ(text, reader.readTextItem(PAST_END)) << text;
    EXPECT_EQ(-5, reader.readIntegerItem(PAST_END, PAST_END)) << text;
    EXPECT_TRUE(reader.atEnd()) << text;
  }
}

// The end-of-file byte is added before the filling, so 127 characters still fit one block with it,
// while 128 need a second block for that byte alone.
TEST(ClosedTextFile, EndOfFileByteThenZerosToWholeBlocks) {
  EXPECT_EQ("\x1a" + std::string(127, '\0'), closedTextFile(""));
  EXPECT_EQ("AB\r\n\x1a" + std::string(123, '\0'), closedTextFile("AB\r\n"));
  EXPECT_EQ(std::string(127, 'x') + "\x1a", closedTextFile(std::string(127, 'x')));
  EXPECT_EQ(std::string(128, 'x') + "\x1a" + std::string(127, '\0'),
            closedTextFile(std::string(128, 'x')));
}

}  // namespace
}  // namespace vellumo
