#include "platform/bell_speaker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fakes/fake_terminal.h"
#include "fakes/scripted_keyboard.h"
#include "screen/prompt_editor.h"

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

TEST(BellSpeaker, BeepIfQuietNeverWaitsAndLeavesOutABeepWhileOneSounds) {
  Timeline time;
  BellSpeaker speaker = time.speaker();
  speaker.beepIfQuiet();
  time.now += milliseconds(100);
  speaker.beepIfQuiet();
  time.now += milliseconds(120);
  speaker.beepIfQuiet();
  time.now += milliseconds(10);
  speaker.beep();
  EXPECT_EQ((std::vector<std::string>{"ring 0", "ring 220", "sleep 230-440", "ring 440"}),
            time.events);
}

// Keys typed ahead, as a paste leaves them; each key takes the editor `costMs` of the clock.
class PastedKeys : public fakes::ScriptedKeyboard {
 public:
  PastedKeys(Timeline& time, int costMs) : time_(time), costMs_(costMs) {}
  Key next() override {
    time_.now += milliseconds(costMs_);
    return ScriptedKeyboard::next();
  }

 private:
  Timeline& time_;
  int costMs_;
};

// The editor with the real speaker's timing: a burst of refused keys that are all typed
// already costs at most one beep's wait, and the one-by-one keys keep the waits they had.
TEST(BellSpeaker, ARefusedBurstInTheEditorWaitsForOneBeepAtMost) {
  const struct {
    const char* what;
    bool typedAhead;
    int refused;
    bool moreAfter;                    // the answer follows the refused keys in the same paste
    std::vector<std::string> events;   // worked out from 1 ms a key and 220 ms a beep
  } cases[] = {
      // Keys at 1, 2, ... ms; the first rings, the rest fall inside its 220 ms but the last,
      // which nothing follows yet, so it waits for the end of the sounding beep.
      {"a paste of five refused keys", true, 5, false, {"ring 1", "sleep 5-221", "ring 221"}},
      // 10,000 refused keys, then the answer: a beep each 220 ms, and no wait at all.
      {"a paste of 10,000 refused keys and the answer", true, 10000, true,
       [] {
         std::vector<std::string> rings;
         for (int at = 1; at <= 10000; at += 220) rings.push_back("ring " + std::to_string(at));
         return rings;
       }()},
      // Typed one by one, each refused key waits for the beep before it, as before.
      {"three refused keys typed one by one", false, 3, false,
       {"ring 1", "sleep 2-221", "ring 221", "sleep 222-441", "ring 441"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Timeline time;
    BellSpeaker speaker = time.speaker();
    PastedKeys keyboard(time, 1);
    keyboard.typedAhead = c.typedAhead;
    keyboard.type(std::string(static_cast<size_t>(c.refused), 'x'));
    fakes::FakeTerminal terminal;
    TextScreen screen(80);
    screen.attach(&terminal, nullptr);
    Console console{screen, keyboard, speaker};
    EditRequest request{"LENGTH?", "09", 102};
    if (c.moreAfter) {
      keyboard.type("7\r");
      editLine(request, console);
    } else {
      // The answer comes once the refused keys are taken, as the user types on.
      try {
        editLine(request, console);
      } catch (const std::runtime_error&) {
      }
    }
    EXPECT_EQ(c.events, time.events);
    if (c.moreAfter) {
      EXPECT_EQ("7", request.prompt);
    }
  }
}

}  // namespace
}  // namespace vellumo::platform
