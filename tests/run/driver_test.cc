#include "run/driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "fakes/screen_rows.h"
#include "fakes/stop_line.h"
#include "fakes/text_shapes.h"

namespace vellumo {
namespace {

// A closed text file: the bytes, the end-of-file byte, zero bytes to 128.
std::string textBlock(const std::string& lines) {
  std::string bytes = lines + '\x1a';
  bytes.resize(128, '\0');
  return bytes;
}

// Three fields: NAME (columns 1-6), AGE# (7-9), X (10). Records are 10 + 1 bytes.
struct SmallRun : ::testing::Test, fakes::FakePlatform {
  platform::Platform io = all();
  TextScreen screen{80};
  std::unique_ptr<RunState> run = std::make_unique<RunState>();

  SmallRun() {
    screen.attach(&terminal, &speaker);
    disk.files["CHAIN.EZ"] = textBlock("\"PEOPLE\",10,10,80\r\n");
    disk.files["PEOPLE.HDR"] = textBlock("\"NAME\",6\r\n\"AGE#\",3\r\n\"X\",1\r\n");
    std::string data;
    for (const char* record : {"SMITH  42a.", "BAKER   7b.", "ADAMS 101c.", "\\          "})
      data += record;
    disk.files["PEOPLE.DTA"] = data;
    disk.files["PEOPLE.INX"] = "old index";
  }

  // Runs to the hand-off; returns the stop line, or "" when control passed to vellumo.
  std::string runToEnd() {
    try {
      runModule(*run, io, screen);
    } catch (const FatalStop& stop) {
      showStop(stop, screen);
      run->files.closeAll();
      return stop.line();
    } catch (const fakes::ProgramStarted&) {
      return "";
    }
    return "returned";
  }
};

TEST_F(SmallRun, SortsByRightJustifiedAgeDescendingAndHandsBack) {
  keyboard.type("AGE#\r3\r\rD\r");
  ASSERT_EQ("", runToEnd());

  // Ages right-justified: "  7", " 42", "101" ascending; descending reverses. Each entry is
  // two characters per field (X is the last column, so a blank makes up its pair) and the
  // record number.
  std::string expected;
  for (const char* entry : {"AD10c 0003", "SM 4a 0001", "BA  b 0002", "\\         "})
    expected += entry;
  expected.resize(128, '\0');
  EXPECT_EQ(expected, disk.contents("PEOPLE.INX"));
  EXPECT_EQ(textBlock("\"PEOPLE\",-10\r\n"), disk.contents("CHAIN.EZ"));
  EXPECT_EQ(std::vector<std::string>{"vellumo"}, exec.started);
  EXPECT_TRUE(run->files.empty());
  EXPECT_TRUE(disk.asideFiles().empty());
  EXPECT_EQ(std::string(12, ' ') + "BUILDING INDEX" + std::string(54, ' '), screen.row(10));
  EXPECT_TRUE(terminal.released);
}

TEST_F(SmallRun, MissingHandoffStopsOnBlankScreenWithoutChaining) {
  disk.files.erase("CHAIN.EZ");
  const std::string line = runToEnd();
  EXPECT_TRUE(fakes::isStopLine(line, "File not found"))
      << line;
  EXPECT_EQ(line + std::string(80 - line.size(), ' '), screen.row(2));
  for (int r : {1, 3, 4, 25}) EXPECT_EQ(std::string(80, ' '), screen.row(r)) << r;
  EXPECT_TRUE(exec.started.empty());
  EXPECT_EQ(0, keyboard.taken);
}

TEST_F(SmallRun, MissingIndexStopsAfterTheSortAndChangesNothing) {
  disk.files.erase("PEOPLE.INX");
  const auto filesBefore = disk.files;
  keyboard.type("NAME\r6\r\rA\r");
  const std::string line = runToEnd();
  EXPECT_EQ(0u, line.find("File not found at address ")) << line;
  EXPECT_EQ(filesBefore, disk.files);
  EXPECT_TRUE(exec.started.empty());
  EXPECT_TRUE(run->files.empty());
}

TEST_F(SmallRun, MissingMainModuleStopsAfterTheHandoffIsRewritten) {
  exec.succeed = false;
  exec.result = platform::ExecResult::notFound;
  keyboard.type("NAME\r6\r\rA\r");
  const std::string line = runToEnd();
  EXPECT_EQ(0u, line.find("File not found at address ")) << line;
  EXPECT_EQ(textBlock("\"PEOPLE\",-10\r\n"), disk.contents("CHAIN.EZ"));
}

TEST_F(SmallRun, UnloadableMainModuleShowsTheLoaderLine) {
  exec.succeed = false;
  exec.result = platform::ExecResult::notLoadable;
  keyboard.type("NAME\r6\r\rA\r");
  EXPECT_EQ("returned", runToEnd());
  bool shown = false;
  for (int r = 1; r <= 25; ++r)
    shown = shown || screen.row(r) == "Error in EXE file" + std::string(63, ' ');
  EXPECT_TRUE(shown);
}

// Every image painted, in order.
class PaintsTerminal : public platform::Terminal {
 public:
  int startWidth() const override { return 80; }
  void show(const platform::ScreenImage& image) override { images.push_back(image); }
  void release() override {}

  std::vector<platform::ScreenImage> images;
};

// The extraction line is shown once the data file is open, on a cleared screen; a data file
// that cannot be opened stops the run on the dialogue's screen.
TEST(BatchPhases, ExtractionLineFollowsTheOpenedDataFile) {
  for (const bool dataThere : {true, false}) {
    fakes::FakeDisk disk;
    fakes::FakeClock clock;
    PaintsTerminal terminal;
    TextScreen screen{80};
    screen.attach(&terminal, nullptr);
    auto run = std::make_unique<RunState>();
    run->handoff = {"PEOPLE", 6, 20, 80};
    run->sortSpec.fields[1] = {1, 6};
    run->sortSpec.count = 1;
    if (dataThere) disk.files["PEOPLE.DTA"] = "AAA   ~\\     ~";
    disk.files["PEOPLE.INX"] = "old index";
    screen.write("LEFT FROM THE DIALOGUE");
    const std::string line = fakes::stopLine([&] { runBatchPhases(*run, disk, clock, screen); });
    if (dataThere) {
      EXPECT_EQ("", line);
      ASSERT_FALSE(terminal.images.empty());
      const platform::ScreenImage& first = terminal.images.front();
      EXPECT_EQ(fakes::rowWith(10, "EXTRACTING SORT KEYS"), first.rows[9]);
      EXPECT_EQ(fakes::blankRow(), first.rows[0]);
    } else {
      EXPECT_EQ("File not found at address 0006:0001", line);
      EXPECT_TRUE(terminal.images.empty());
      EXPECT_EQ(fakes::rowWith(1, "LEFT FROM THE DIALOGUE"), screen.row(1));
    }
  }
}

}  // namespace
}  // namespace vellumo
