#include "platform/terminal_keyboard.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace vellumo::platform {

namespace {

// A terminal that can no longer deliver a key (hung up, or one that cannot be waited on) ends
// the run the way a hang-up signal does.
[[noreturn]] void hangUp() {
  ::raise(SIGHUP);
  ::_exit(128 + SIGHUP);
}

}  // namespace

bool TerminalKeyboard::keyWaiting() {
  if (!terminal_.showsScreen()) return false;
  if (decoder_.hasKey() || decoder_.pending()) return true;
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return ::poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0;
}

// Standard input is read only while the screen shows: while the window is too small, what is
// typed waits in the terminal's type-ahead, and only a change of size (or a hang-up, which
// poll() reports whatever it is asked) ends the wait. A keyboard that drops what is typed
// unseen reads on meanwhile, and drops each key as it is decoded. A change of size taken by
// the terminal at any time since the last key (a paint while the program worked takes one too)
// comes first, for a keyboard that reports them.
Key TerminalKeyboard::next() {
  terminal_.takeBack();
  for (;;) {
    if (reportSizes_ && terminal_.takeSizeChange()) return extendedKey(SCAN_WINDOW_SIZE);
    const bool shown = terminal_.showsScreen();
    const bool reading = shown || dropUnseen_;
    if (shown) {
      if (std::optional<Key> key = decoder_.nextKey()) return *key;
    }
    pollfd waits[2] = {{STDIN_FILENO, static_cast<short>(reading ? POLLIN : 0), 0},
                       {terminal_.resizeSignal(), POLLIN, 0}};
    const int limit =
        reading && decoder_.pending() ? static_cast<int>(decoder_.timeLimit().count()) : -1;
    const int ready = ::poll(waits, 2, limit);
    if (ready < 0) {
      // A signal: a change of size also wakes the next poll(). Any other failure would only
      // repeat, and the keys can no longer be read.
      if (errno == EINTR) continue;
      hangUp();
    }
    if (waits[1].revents & POLLIN) {
      terminal_.followSize();
      continue;
    }
    if (ready == 0) {
      decoder_.timeOut();
    } else if (waits[0].revents & POLLIN) {
      unsigned char bytes[256];
      const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
      if (got == 0) hangUp();
      if (got < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        hangUp();
      }
      for (ssize_t i = 0; i < got; ++i) decoder_.take(bytes[i]);
    } else if (waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      hangUp();
    }
    if (dropUnseen_ && !shown) decoder_.dropKeysButCtrlC();
  }
}

}  // namespace vellumo::platform
