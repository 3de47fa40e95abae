/*
 * Fits the screen to the width a hand-off record carries.
 */
#include "run/handoff.h"

#include "base/fatal_stop.h"

namespace vellumo {

namespace {

constexpr int NARROW_WIDTH = 40;
constexpr int WIDE_WIDTH = 80;

}  // namespace

void applyScreenWidth(const HandoffRecord& handoff, TextScreen& screen) {
  if (handoff.screenWidth == screen.width()) return;
  // setWidth requires 40 or 80, so a width such as 60 must stop here.
  if (handoff.screenWidth != NARROW_WIDTH && handoff.screenWidth != WIDE_WIDTH)
    fatalStop(StopMessage::illegalFunctionCall, site::APPLY_SCREEN_WIDTH);
  screen.setWidth(handoff.screenWidth);
}

}  // namespace vellumo
