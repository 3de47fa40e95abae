#include "platform/bell_speaker.h"

#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace vellumo::platform {

namespace {

// Written straight to the tty: ncurses has flushed its own output by the time any caller can
// beep, so the byte cannot land inside one of its sequences.
void ringBell() {
  const char bell = '\a';
  while (::write(STDOUT_FILENO, &bell, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

BellSpeaker::BellSpeaker()
    : BellSpeaker(Hooks{[] { return std::chrono::steady_clock::now(); },
                        [](TimePoint t) { std::this_thread::sleep_until(t); }, ringBell}) {}

BellSpeaker::BellSpeaker(Hooks hooks) : hooks_(std::move(hooks)) {}

void BellSpeaker::beep() {
  if (hooks_.now() < soundsUntil_) hooks_.sleepUntil(soundsUntil_);
  hooks_.ring();
  soundsUntil_ = hooks_.now() + BEEP_LENGTH;
}

void BellSpeaker::beepIfQuiet() {
  if (hooks_.now() < soundsUntil_) return;
  hooks_.ring();
  soundsUntil_ = hooks_.now() + BEEP_LENGTH;
}

}  // namespace vellumo::platform
