// What the terminal adapter sends to draw the field list of 42 fields and the first question:
// the module's own dialogue paints through the ncurses adapter into a pseudo-terminal, and the
// bytes that reach the terminal are counted against the characters that the screen shows.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/code_page.h"
#include "base/run_tables.h"
#include "bench/full_header.h"
#include "platform/keyboard.h"
#include "platform/ncurses_terminal.h"
#include "platform/speaker.h"
#include "screen/console.h"
#include "screen/sort_dialogue.h"
#include "screen/text_screen.h"

namespace vellumo {
namespace {

// Markers that the child writes around the drawing, straight to the terminal. An application
// program command string: a terminal ignores it, and ncurses never sends one.
const std::string START_MARK = "\x1b_vellumo-start\x1b\\";
const std::string END_MARK = "\x1b_vellumo-end ";
const std::string MARK_CLOSE = "\x1b\\";

constexpr std::chrono::seconds TIME_LIMIT{8};

void writeAll(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n <= 0) _exit(3);
    done += static_cast<size_t>(n);
  }
}

// The characters the screen shows: every cell that is not a blank.
int shownCharacters(const TextScreen& screen) {
  int count = 0;
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (char c : screen.row(row)) count += c != ' ';
  return count;
}

// At the first question the list and the prompt are on the terminal: the child reports what
// the screen shows and ends there.
class StopAtFirstKey : public platform::Keyboard {
 public:
  explicit StopAtFirstKey(const TextScreen& screen) : screen_(screen) {}
  platform::Key next() override {
    writeAll(END_MARK + std::to_string(shownCharacters(screen_)) + MARK_CLOSE);
    _exit(0);
  }

 private:
  const TextScreen& screen_;
};

class Silent : public platform::Speaker {
 public:
  void beep() override {}
};

// In the child, on the pseudo-terminal: the module's start (a cleared screen painted), then
// the dialogue up to its first question.
[[noreturn]] void drawFieldList() {
  setenv("TERM", "xterm", 1);
  platform::NcursesTerminal terminal(cp437Glyphs());
  if (!terminal.start().empty()) _exit(3);
  TextScreen screen(terminal.startWidth());
  screen.attach(&terminal, nullptr);
  screen.clear();
  screen.present();
  writeAll(START_MARK);
  StopAtFirstKey keyboard(screen);
  Silent speaker;
  Console console{screen, keyboard, speaker};
  const FieldTable fields = bench::fullHeader();
  chooseSortFields(fields, console);
  _exit(4);
}

// The bytes of an xterm cursor address: ESC [ row ; column H.
size_t cursorAddressBytes(int row, int column) {
  return 4 + std::to_string(row).size() + std::to_string(column).size();
}

// ncurses reaches each name with at most a cursor address (at column 1, a carriage return and
// a row address, one byte less): it never moves down with a line feed, and never moves to
// column 41 other than by address. So the list may cost its text and one cursor address per
// name and for the prompt, and nothing else: no blanks, clears or attributes. With short
// names that is somewhat more than twice the characters shown.
// All that the child sends to its pseudo-terminal of 25 by 80 until it ends; empty when it did
// not end with status 0.
std::string outputOfFieldList() {
  int master = -1;
  winsize size{};
  size.ws_row = SCREEN_ROWS;
  size.ws_col = 80;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return "";
  if (child == 0) drawFieldList();

  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + TIME_LIMIT;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd input{master, POLLIN, 0};
    if (left.count() <= 0 || poll(&input, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO once the child has ended
    output.append(buffer, static_cast<size_t>(got));
  }
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  return output;
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(DrawingEndToEnd, FieldListOf42FieldsSendsItsTextAndOneMovePerName) {
  const std::string output = outputOfFieldList();
  ASSERT_FALSE(output.empty());

  const size_t start = output.find(START_MARK);
  const size_t end = output.find(END_MARK);
  ASSERT_NE(std::string::npos, start);
  ASSERT_NE(std::string::npos, end);
  ASSERT_LT(start, end);
  const size_t drawn = end - start - START_MARK.size();
  const int shown = std::atoi(output.c_str() + end + END_MARK.size());
  const std::string drawing = output.substr(start + START_MARK.size(), drawn);
  const FieldTable fields = bench::fullHeader();
  for (int k = 1; k <= fields.fieldCount; ++k)
    EXPECT_NE(std::string::npos, drawing.find(fields.fields[k].name)) << fields.fields[k].name;
  EXPECT_NE(std::string::npos, drawing.find("SORT FIELD # 1:____________"));
  // The 42 names and the prompt line, blanks not counted.
  EXPECT_GT(shown, 250);
  RecordProperty("bytes_drawn", std::to_string(drawn));
  RecordProperty("characters_shown", std::to_string(shown));
  std::printf("field list of 42 fields: %zu bytes sent for %d characters shown (%.2f each)\n",
              drawn, shown, static_cast<double>(drawn) / shown);
  size_t moves = cursorAddressBytes(SCREEN_ROWS, 1);
  for (int k = 1; k <= MAX_FIELDS; ++k) moves += cursorAddressBytes(k % 22 + 2, k / 22 * 40 + 1);
  EXPECT_LE(drawn, static_cast<size_t>(shown) + moves);
}

// The start takes the terminal without painting: xterm's alternate screen is entered by
// ncurses's start-up sequence and left at once, before the first screen, which is cleared and
// painted once (xterm's clear is ESC [ H ESC [ 2 J).
TEST(DrawingEndToEnd, TheFirstScreenIsPaintedOnceOnTheNormalScreen) {
  const std::string output = outputOfFieldList();
  ASSERT_FALSE(output.empty());
  const std::string before = output.substr(0, output.find(START_MARK));
  const std::string enter = "\x1b[?1049h";
  const std::string leave = "\x1b[?1049l";
  const std::string clear = "\x1b[H\x1b[2J";
  EXPECT_EQ(1u, occurrences(before, enter));
  EXPECT_EQ(1u, occurrences(before, leave));
  EXPECT_EQ(1u, occurrences(before, clear));
  EXPECT_LT(before.find(enter), before.find(leave));
  EXPECT_LT(before.find(leave), before.find(clear));
  // Nothing but the clear is painted before the field list: the start's screen is blank.
  EXPECT_EQ(std::string::npos, before.find("SORT"));
}

}  // namespace
}  // namespace vellumo
