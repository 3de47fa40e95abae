#pragma once

#include "platform/speaker.h"

namespace vellumo::fakes {

class CountingSpeaker : public platform::Speaker {
 public:
  void beep() override { ++beeps; }
  int beeps = 0;
};

}  // namespace vellumo::fakes
