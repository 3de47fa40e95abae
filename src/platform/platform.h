// The outside world of one run, bundled for the phases.
#pragma once

#include "platform/clock.h"
#include "platform/disk.h"
#include "platform/exec.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/terminal.h"

namespace vellumo::platform {

struct Platform {
  Terminal& terminal;
  Keyboard& keyboard;
  Speaker& speaker;
  Clock& clock;
  Disk& disk;
  Exec& exec;
};

}  // namespace vellumo::platform
