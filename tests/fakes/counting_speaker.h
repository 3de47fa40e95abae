#pragma once

#include "platform/speaker.h"

namespace vellumo::fakes {

class CountingSpeaker : public platform::Speaker {
 public:
  void beep() override { ++beeps; }
  // Counted as a beep as well: to the user a refused key is answered either way.
  void beepIfQuiet() override {
    ++beeps;
    ++quietBeeps;
  }
  int beeps = 0;
  int quietBeeps = 0;  // of the beeps, those asked for with beepIfQuiet
};

}  // namespace vellumo::fakes
