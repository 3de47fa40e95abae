// The speaker: a beep of about 0.22 s that sounds while the caller goes on.
#pragma once

namespace vellumo::platform {

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Starts a beep and returns. While an earlier beep still sounds, waits until it has ended.
  virtual void beep() = 0;
  // Starts a beep unless an earlier one still sounds, and never waits: for a key refused while
  // more keys are already typed, which that beep already answers. A speaker that keeps no
  // time beeps as beep() does.
  virtual void beepIfQuiet() { beep(); }
};

}  // namespace vellumo::platform
