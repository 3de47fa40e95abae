// Every fake the module's run needs, side by side, for tests that run the module as its main
// does. The fakes start as their own headers describe.
#pragma once

#include "fakes/counting_speaker.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_disk.h"
#include "fakes/fake_terminal.h"
#include "fakes/recording_exec.h"
#include "fakes/scripted_keyboard.h"
#include "platform/platform.h"

namespace vellumo::fakes {

struct FakePlatform {
  FakeDisk disk;
  ScriptedKeyboard keyboard;
  CountingSpeaker speaker;
  FakeClock clock;
  FakeTerminal terminal;
  RecordingExec exec;

  // The platform over these fakes, with `disk` in place of the fake disk when given.
  platform::Platform with(platform::Disk& other) {
    return {terminal, keyboard, speaker, clock, other, exec};
  }
  platform::Platform all() { return with(disk); }
};

}  // namespace vellumo::fakes
