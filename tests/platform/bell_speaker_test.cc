#include "platform/bell_speaker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace vellumo::platform {
namespace {

using std::chrono::milliseconds;

// A clock that moves only when the test or the speaker's sleep moves it, and a log of what
// happened at which moment.
struct Timeline {
  BellSpeaker::TimePoint now{};
  std::vector<std::string> events;

  int at() const {
    return static_cast<int>(
        std::chrono::duration_cast<milliseconds>(now.time_since_epoch()).count());
  }
  BellSpeaker speaker() {
    return BellSpeaker(
        BellSpeaker::Hooks{[this] { return now; },
                           [this](BellSpeaker::TimePoint t) {
                             events.push_back("sleep " + std::to_string(at()) + "-");
                             if (t > now) now = t;
                             events.back() += std::to_string(at());
                           },
                           [this] { events.push_back("ring " + std::to_string(at())); }});
  }
};

TEST(BellSpeaker, FirstBeepRingsAtOnce) {
  Timeline time;
  time.now += milliseconds(1000);
  BellSpeaker speaker = time.speaker();
  speaker.beep();
  EXPECT_EQ((std::vector<std::string>{"ring 1000"}), time.events);
}

TEST(BellSpeaker, BeepWhileOneSoundsWaitsForItsEnd) {
  Timeline time;
  BellSpeaker speaker = time.speaker();
  speaker.beep();
  time.now += milliseconds(100);
  speaker.beep();
  speaker.beep();
  EXPECT_EQ((std::vector<std::string>{"ring 0", "sleep 100-220", "ring 220", "sleep 220-440",
                                      "ring 440"}),
            time.events);
}

TEST(BellSpeaker, BeepAfterTheLastHasEndedDoesNotWait) {
  const struct {
    int gapMs;
    std::vector<std::string> events;
  } cases[] = {
      {219, {"ring 0", "sleep 219-220", "ring 220"}},
      {220, {"ring 0", "ring 220"}},
      {500, {"ring 0", "ring 500"}},
  };
  for (const auto& c : cases) {
    Timeline time;
    BellSpeaker speaker = time.speaker();
    speaker.beep();
    time.now += milliseconds(c.gapMs);
    speaker.beep();
    EXPECT_EQ(c.events, time.events) << "gap " << c.gapMs << " ms";
  }
}

}  // namespace
}  // namespace vellumo::platform
