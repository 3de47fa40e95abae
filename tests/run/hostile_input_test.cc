// Whole runs on the fakes with odd and hostile input: record lengths and screen widths at and
// past their limits, database names that reach outside the directory or cannot name a file,
// header and hand-off files of random bytes, of 1 MiB, without line ends, with items of 255
// characters and more. Each ends as the rules of the files give it, and a run that stops has
// changed no file and created none.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fakes/whole_run.h"

namespace vellumo {
namespace {

constexpr size_t MEBIBYTE = 1 << 20;

using fakes::Ending;
using fakes::textBlock;
using fakes::WholeRun;

// Index records of `length` bytes (0 means 128), each entry left-aligned and blank-filled, then
// the end marker, zero bytes to whole blocks.
std::string indexFile(const std::vector<std::string>& entries, int length) {
  const size_t bytes = length == 0 ? 128 : static_cast<size_t>(length);
  std::string index;
  for (std::string entry : entries) {
    entry.resize(bytes, ' ');
    index += entry;
  }
  return fakes::blockOf(index + "\\" + std::string(bytes - 1, ' '));
}

// Three fields: NAME (columns 1-6), AGE# (7-9), X (10); records of 10 + 1 bytes. The dialogue
// chooses AGE# right-justified, descending.
const char* const HEADER = "\"NAME\",6\r\n\"AGE#\",3\r\n\"X\",1\r\n";
const char* const ANSWERS = "AGE#\r3\r\rD\r";
const std::vector<std::string> ENTRIES = {"AD10c 0003", "SM 4a 0001", "BA  b 0002"};

// The small database with the hand-off file and the header given, the answers typed.
fakes::RunFiles oddFiles(const std::string& handoff,
                         const std::string& header = textBlock(HEADER)) {
  return {.handoff = handoff, .header = header, .answers = ANSWERS};
}

std::string handoffLine(const std::string& name, int dataLength, int indexLength, int width) {
  return textBlock("\"" + name + "\"," + std::to_string(dataLength) + "," +
                   std::to_string(indexLength) + "," + std::to_string(width) + "\r\n");
}

// A stopped run changed nothing: every file as it was, none created but an aside file, since
// removed, no file open, the terminal given back, the main module not started.
void expectNothingChanged(const WholeRun& run, const std::map<std::string, std::string>& before) {
  EXPECT_EQ(before, run.disk.files);
  for (const std::string& name : run.disk.created) EXPECT_TRUE(name.ends_with(".tmp")) << name;
  EXPECT_TRUE(run.state->files.empty());
  EXPECT_TRUE(run.terminal.released);
  EXPECT_TRUE(run.exec.started.empty());
}

// Runs `run` and checks that it ends in `stop` ("" for none). A run that stops must leave the
// files as they were; its ending is then not given back, so that only a run that went through
// is checked further.
std::optional<Ending> runExpecting(WholeRun& run, const std::string& stop) {
  const auto before = run.disk.files;
  const Ending ending = run.go();
  EXPECT_EQ(stop, ending.stop);
  if (stop.empty()) return ending;
  expectNothingChanged(run, before);
  return std::nullopt;
}

TEST(HostileInput, RecordLengthsAndScreenWidthsAtAndPastTheirLimits) {
  // With record length 0 each byte of the 44-byte data file is a record of no text: no end
  // marker, 44 records with entries of three lone blanks, in reverse record order.
  std::vector<std::string> emptyRecords;
  for (int r = 44; r >= 1; --r)
    emptyRecords.push_back("   00" + std::to_string(r / 10) + std::to_string(r % 10));
  const char* const NEGATIVE_VIEW = "Illegal function call at address 0005:0004";
  const char* const WIDTH = "Illegal function call at address 0002:0004";
  const char* const NO_BUFFER = "Out of memory at address 000A:0002";
  const struct {
    const char* what;
    int dataLength, indexLength, width;
    const char* stop;  // "" when the run hands back
    std::vector<std::string> entries;
  } cases[] = {
      {"data record length 0", 0, 10, 80, "", emptyRecords},
      {"data record length -1", -1, 10, 80, NEGATIVE_VIEW, {}},
      {"data record length -5", -5, 10, 80, NEGATIVE_VIEW, {}},
      {"data record length -32768", -32768, 10, 80, NEGATIVE_VIEW, {}},
      // One record of 32768 bytes holds the whole file; the second begins past its end.
      {"data record length 32767", 32767, 10, 80, "", {"SM 4a.0001"}},
      {"both 32767: no room for the second buffer", 32767, 32767, 80, NO_BUFFER, {}},
      {"index record length 0 means 128", 10, 0, 80, "", ENTRIES},
      {"index record length -1", 10, -1, 80, NEGATIVE_VIEW, {}},
      {"index record length -5", 10, -5, 80, NEGATIVE_VIEW, {}},
      {"index record length -32768", 10, -32768, 80, NEGATIVE_VIEW, {}},
      {"screen width -40", 10, 10, -40, WIDTH, {}},
      {"screen width 32767", 10, 10, 32767, WIDTH, {}},
      {"screen width -32768", 10, 10, -32768, WIDTH, {}},
      {"screen width 0", 10, 10, 0, WIDTH, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WholeRun run(oddFiles(handoffLine("PEOPLE", c.dataLength, c.indexLength, c.width)));
    const std::optional<Ending> ending = runExpecting(run, c.stop);
    if (!ending) continue;
    EXPECT_TRUE(ending->handedBack);
    EXPECT_EQ(indexFile(c.entries, c.indexLength), run.disk.contents("PEOPLE.INX"));
    EXPECT_EQ(textBlock("\"PEOPLE\"," + std::to_string(-c.dataLength) + "\r\n"),
              run.disk.contents("CHAIN.EZ"));
    EXPECT_TRUE(run.disk.asideFiles().empty());
  }
}

// Index records of the largest length: the end marker of 256 records begins just below 8 MiB,
// that of 257 records at 8 MiB and more, where no record may begin.
TEST(HostileInput, IndexRecordsMayBeginUpTo8MiBIntoTheFile) {
  for (const int records : {256, 257}) {
    SCOPED_TRACE(std::to_string(records) + " records of index record length 32767");
    WholeRun run(oddFiles(handoffLine("PEOPLE", 10, 32767, 80)));
    std::string data;
    for (int r = 0; r < records; ++r) data += "SMITH  42a.";
    run.disk.files["PEOPLE.DTA"] = data + "\\          ";
    const auto before = run.disk.files;
    const Ending ending = run.go();
    if (records == 257) {
      EXPECT_EQ("Illegal function call at address 0005:0005", ending.stop);
      expectNothingChanged(run, before);
      continue;
    }
    ASSERT_TRUE(ending.handedBack) << ending.stop;
    const std::optional<std::string> index = run.disk.contents("PEOPLE.INX");
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(static_cast<size_t>(257 * 32767 + 127) / 128 * 128, index->size());
    // Equal slices: descending puts the last record first.
    EXPECT_EQ("SM 4a 0256" + std::string(32767 - 10, ' '), index->substr(0, 32767));
    EXPECT_EQ("\\" + std::string(32766, ' '), index->substr(256 * 32767, 32767));
  }
}

TEST(HostileInput, DatabaseNamesThatNameNoFileInTheDirectoryAreBadFileNumbers) {
  const std::string names[] = {
      "../x",   "/etc/x", "a/b", "a\\b", "C:../x", "C:\\x",     "C:", "A\001B", "A\tB",    "A\033B",
      "A\177B", "A\r\nB", "A.B", "A.",   ".",      "ABCDEFGHI", "..", "",       "PEOPLE.X"};

  for (const std::string& name : names) {
    SCOPED_TRACE("name '" + name + "'");
    WholeRun run(oddFiles(handoffLine(name, 10, 10, 80)));
    // Under every name the header could be looked for, a header that would be read.
    run.disk.files[name + ".HDR"] = textBlock(HEADER);
    const auto before = run.disk.files;
    EXPECT_EQ("Bad file number at address 0004:0005", run.go().stop);
    expectNothingChanged(run, before);
    EXPECT_EQ(0, run.keyboard.taken);
  }
}

TEST(HostileInput, NamesAtTheLimitsAreLookedUp) {
  const struct {
    const char* what;
    std::string name;
    const char* stop;
  } cases[] = {
      {"eight characters", "ABCDEFGH", "File not found at address 0004:0001"},
      {"a drive letter names the directory", "C:PEOPLE", ""},
      {"zero bytes are dropped from an item", std::string("PEO\0PLE", 7), ""},
      {"any case finds the files", "people", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WholeRun run(oddFiles(handoffLine(c.name, 10, 10, 80)));
    if (const std::optional<Ending> ending = runExpecting(run, c.stop)) {
      EXPECT_TRUE(ending->handedBack);
      EXPECT_EQ(indexFile(ENTRIES, 10), run.disk.contents("PEOPLE.INX"));
    }
  }
}

std::string repeated(const std::string& unit, size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += unit;
  return text;
}

TEST(HostileInput, HeaderFilesOfOddShapes) {
  const std::string long255(255, 'Z');
  std::string long255s;  // 42 fields in all, the last 39 of length 0
  for (int k = 0; k < 39; ++k)
    long255s += "\"" + std::string(255, static_cast<char>('A' + k)) + "\",0\r\n";
  const struct {
    const char* what;
    std::string header;
    const char* stop;  // "" when the run hands back with the usual index
  } cases[] = {
      // Items of 255 characters: the 43rd pair is one too many.
      {"1 MiB of one letter, no line ends", std::string(MEBIBYTE, 'A'),
       "Subscript out of range at address 0004:0004"},
      {"1 MiB of pairs", repeated("\"F\",1\r\n", MEBIBYTE),
       "Subscript out of range at address 0004:0004"},
      // Zero bytes are dropped but are no end: one empty name, and then no length.
      {"1 MiB of zero bytes", std::string(MEBIBYTE, '\0'), "Input past end at address 0004:0003"},
      // The 256th character begins the next item, the length; "5" is then a name without one.
      {"unquoted name of 300 characters", std::string(300, 'X') + ",5",
       "Input past end at address 0004:0003"},
      {"quoted name of 300 characters", "\"" + std::string(300, 'X') + "\",5",
       "Input past end at address 0004:0003"},
      {"no line ends and no end-of-file byte", "\"NAME\",6,\"AGE#\",3,\"X\",1", ""},
      {"one item a line", "NAME\r\n6\r\nAGE#\r\n3\r\nX\r\n1", ""},
      {"a name of 255 characters after the others", std::string(HEADER) + "\"" + long255 + "\",0",
       ""},
      {"39 names of 255 characters after the others", std::string(HEADER) + long255s, ""},
      // The running total wraps: Z starts at -32758, where no pair can be taken.
      {"start columns past 32767", std::string(HEADER) + "\"Y\",32767\r\n\"Z\",1\r\n",
       "Illegal function call at address 0007:0003"},
      {"a length of 255 digits", "\"NAME\"," + std::string(255, '9'),
       "Overflow at address 0004:0007"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WholeRun run(oddFiles(handoffLine("PEOPLE", 10, 10, 80), c.header));
    const std::optional<Ending> ending = runExpecting(run, c.stop);
    if (!ending) continue;
    ASSERT_TRUE(ending->handedBack);
    std::vector<std::string> entries = ENTRIES;
    // Fields from the fourth start past the record text: a lone blank each, then the number,
    // cut to the record.
    if (c.header.find(long255) != std::string::npos)
      entries = {"AD10c  000", "SM 4a  000", "BA  b  000"};
    if (c.header.find(long255s) != std::string::npos)
      entries = {"AD10c     ", "SM 4a     ", "BA  b     "};
    EXPECT_EQ(indexFile(entries, 10), run.disk.contents("PEOPLE.INX"));
  }
}

TEST(HostileInput, HandoffFilesOfOddShapes) {
  std::mt19937 random(20261222);
  std::string noise(MEBIBYTE, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const struct {
    const char* what;
    std::string handoff;
    const char* stop;
  } cases[] = {
      // A name of 255 letters, then three items of letters: no number, 0 each.
      {"1 MiB of one letter", std::string(MEBIBYTE, 'A'), "Bad file number at address 0004:0005"},
      {"1 MiB of digits", std::string(MEBIBYTE, '1'), "Overflow at address 0002:0003"},
      {"1 MiB after the four items", "\"PEOPLE\",10,10,80\r\n" + noise, ""},
      {"no line end and no end-of-file byte", "\"PEOPLE\",10,10,80", ""},
      {"one item a line, unquoted", "PEOPLE\r\n10\r\n10\r\n80\r\n", ""},
      {"a name of 255 characters", handoffLine(std::string(255, 'P'), 10, 10, 80),
       "Bad file number at address 0004:0005"},
      {"an empty file", "", "Input past end at address 0002:0002"},
      {"the end-of-file byte alone", textBlock(""), "Input past end at address 0002:0002"},
      {"three items", textBlock("\"PEOPLE\",10,10"), "Input past end at address 0002:000F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WholeRun run(oddFiles(c.handoff));
    if (const std::optional<Ending> ending = runExpecting(run, c.stop)) {
      EXPECT_TRUE(ending->handedBack);
      EXPECT_EQ(indexFile(ENTRIES, 10), run.disk.contents("PEOPLE.INX"));
    }
  }
}

// Random bytes in the header or the hand-off file: the run stops with one of its messages or
// goes on to ask its questions; either way nothing is changed before the answers are given.
TEST(HostileInput, RandomBytesStopTheRunOrReachTheDialogueWithoutChangingAFile) {
  int stops = 0, dialogues = 0;
  for (const bool inHeader : {true, false}) {
    for (const size_t size : {size_t{16}, size_t{300}, size_t{4096}, MEBIBYTE}) {
      for (const bool withEndOfFile : {true, false}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
          SCOPED_TRACE(std::string(inHeader ? "header" : "hand-off") + " of " +
                       std::to_string(size) + " random bytes" +
                       (withEndOfFile ? "" : " without the end-of-file byte") + ", seed " +
                       std::to_string(seed));
          std::mt19937 random(seed);
          std::string bytes(size, '\0');
          for (char& c : bytes) {
            do c = static_cast<char>(random());
            while (!withEndOfFile && c == '\x1a');
          }
          WholeRun run(oddFiles(inHeader ? handoffLine("PEOPLE", 10, 10, 80) : bytes,
                                inHeader ? bytes : textBlock(HEADER)));
          // No answers: a run that reaches the dialogue waits for a key.
          run.keyboard.keys.clear();
          const auto before = run.disk.files;
          const Ending ending = run.go();
          EXPECT_FALSE(ending.handedBack);
          EXPECT_EQ(before, run.disk.files);
          EXPECT_TRUE(run.disk.created.empty());
          if (ending.waitedForKeys) {
            ++dialogues;
            continue;
          }
          ++stops;
          EXPECT_TRUE(ending.stop.find(" at address ") != std::string::npos) << ending.stop;
          expectNothingChanged(run, before);
        }
      }
    }
  }
  EXPECT_GT(stops, 0);
  EXPECT_GT(dialogues, 0);
}

}  // namespace
}  // namespace vellumo
