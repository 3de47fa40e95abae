// The Clock of the system: local time of day, to the hundredth of a second.
#pragma once

#include "platform/clock.h"

namespace vellumo::platform {

class SystemClock : public Clock {
 public:
  TimeOfDay now() override;
};

}  // namespace vellumo::platform
