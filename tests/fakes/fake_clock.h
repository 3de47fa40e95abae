#pragma once

#include "platform/clock.h"

namespace vellumo::fakes {

// Always the same time unless a test sets another.
class FakeClock : public platform::Clock {
 public:
  platform::TimeOfDay now() override { return time; }
  platform::TimeOfDay time{9, 5, 7, 49};
};

}  // namespace vellumo::fakes
