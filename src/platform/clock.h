// Local time of day with hundredths of a second.
#pragma once

namespace vellumo::platform {

struct TimeOfDay {
  int hour = 0;        // 0 to 23
  int minute = 0;      // 0 to 59
  int second = 0;      // 0 to 59
  int hundredths = 0;  // 0 to 99
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay now() = 0;
};

}  // namespace vellumo::platform
