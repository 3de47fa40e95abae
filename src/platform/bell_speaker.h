// The Speaker as the terminal bell. The bell itself has no length, so the speaker keeps the
// beep's 0.22 s on a monotonic clock: a beep asked for while the last one still sounds waits
// until that one has ended (or, asked for with beepIfQuiet, is left out), and otherwise
// returns at once.
#pragma once

#include <chrono>
#include <functional>

#include "platform/speaker.h"

namespace vellumo::platform {

inline constexpr std::chrono::milliseconds BEEP_LENGTH{220};

class BellSpeaker : public Speaker {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // What the speaker does outside itself; tests put a clock of their own here.
  struct Hooks {
    std::function<TimePoint()> now;
    std::function<void(TimePoint)> sleepUntil;
    std::function<void()> ring;
  };

  // The steady clock, a real sleep and BEL written to standard output.
  BellSpeaker();
  explicit BellSpeaker(Hooks hooks);

  void beep() override;
  void beepIfQuiet() override;

 private:
  Hooks hooks_;
  TimePoint soundsUntil_{};
};

}  // namespace vellumo::platform
