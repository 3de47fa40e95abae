/*
 * Checks how the width in a hand-off record is applied to a text screen. A width equal to the
 * screen's changes nothing, the other of 40 and 80 switches and clears, and a further value stops
 * the run with the screen as it was.
 */
#include "run/handoff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fakes/stop_line.h"
#include "screen/text_screen.h"

namespace vellumo {
namespace {

using fakes::stopLine;

TEST(ApplyScreenWidth, EqualWidthLeavesTheScreenAsItIs) {
  for (int width : {40, 80}) {
    TextScreen screen(width);
    screen.write("FIELDS");
    applyScreenWidth({"P", 1, 1, static_cast<int16_t>(width)}, screen);
    EXPECT_EQ(width, screen.width());
    EXPECT_EQ("FIELDS" + std::string(static_cast<size_t>(width) - 6, ' '), screen.row(1));
    EXPECT_EQ(7, screen.cursorColumn());
  }
}

TEST(ApplyScreenWidth, OtherWidthSwitchesAndClears) {
  const struct {
    int from;
    int16_t to;
  } cases[] = {{80, 40}, {40, 80}};
  for (const auto& c : cases) {
    TextScreen screen(c.from);
    // Away from the home position, so that the cursor's return to row 1, column 1 must come from
    // the switch.
    screen.moveTo(3, 5);
    screen.write("FIELDS");
    applyScreenWidth({"P", 1, 1, c.to}, screen);
    EXPECT_EQ(c.to, screen.width()) << c.from;
    EXPECT_EQ(std::string(static_cast<size_t>(c.to), ' '), screen.row(3)) << c.from;
    EXPECT_EQ(1, screen.cursorRow()) << c.from;
    EXPECT_EQ(1, screen.cursorColumn()) << c.from;
  }
}

TEST(ApplyScreenWidth, AnyOtherValueStops) {
  for (int16_t width : {0, 25, 39, 41, 79, 81, 132, -40, -80, -32768, 32767}) {
    TextScreen screen(80);
    screen.write("FIELDS");
    EXPECT_EQ("Illegal function call at address 0002:0004", stopLine([&] {
                applyScreenWidth({"P", 1, 1, width}, screen);
              }))
        << width;
    // The stop must come before the switch: width and text are still the old ones.
    EXPECT_EQ(80, screen.width()) << width;
    EXPECT_EQ("FIELDS", screen.row(1).substr(0, 6)) << width;
  }
}

}  // namespace
}  // namespace vellumo
