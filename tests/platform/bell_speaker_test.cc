#include "platform/bell_speaker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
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

// A beep rings at once unless one still sounds (220 ms from its ring): then it waits for that
// one's end. The first beep of a new speaker rings at once. beepIfQuiet never waits, and leaves
// its beep out while one sounds. Each script is its steps in order: "+N" lets N ms pass, "beep"
// and "quiet" call beep and beepIfQuiet.
TEST(BellSpeaker, BeepsRingAtOnceOrAfterTheOneThatSounds) {
  const struct {
    const char* script;
    std::vector<std::string> events;
  } cases[] = {
      {"+1000 beep", {"ring 1000"}},
      {"beep +100 beep beep", {"ring 0", "sleep 100-220", "ring 220", "sleep 220-440", "ring 440"}},
      {"beep +219 beep", {"ring 0", "sleep 219-220", "ring 220"}},
      {"beep +220 beep", {"ring 0", "ring 220"}},
      {"beep +500 beep", {"ring 0", "ring 500"}},
      {"quiet +100 quiet +120 quiet +10 beep", {"ring 0", "ring 220", "sleep 230-440", "ring 440"}},
  };
  for (const auto& c : cases) {
    Timeline time;
    // Made at its first call, so that time can pass before there is a speaker.
    std::optional<BellSpeaker> speaker;
    std::istringstream steps(c.script);
    for (std::string step; steps >> step;) {
      if ((step == "beep" || step == "quiet") && !speaker) speaker.emplace(time.speaker());
      if (step == "beep") {
        speaker->beep();
      } else if (step == "quiet") {
        speaker->beepIfQuiet();
      } else {
        time.now += milliseconds(std::stoi(step.substr(1)));
      }
    }
    EXPECT_EQ(c.events, time.events) << c.script;
  }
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
    bool moreAfter;                   // the answer follows the refused keys in the same paste
    std::vector<std::string> events;  // worked out from 1 ms a key and 220 ms a beep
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
      {"three refused keys typed one by one",
       false,
       3,
       false,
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
