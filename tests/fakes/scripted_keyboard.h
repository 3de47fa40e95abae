// Keys typed in advance. Running out of keys is a test error: the code under test would wait
// for ever, so next() throws instead.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/keyboard.h"

namespace vellumo::fakes {

class ScriptedKeyboard : public platform::Keyboard {
 public:
  // Each character of `text` as one ordinary key ("\r" is Enter).
  void type(std::string_view text) {
    for (char c : text) keys.push_back(platform::Key(1, c));
  }
  void press(platform::Key key) { keys.push_back(std::move(key)); }

  platform::Key next() override {
    if (keys.empty()) throw std::runtime_error("ScriptedKeyboard: no keys left");
    platform::Key key = keys.front();
    keys.pop_front();
    ++taken;
    return key;
  }

  // Keys typed one by one, as a user types: none is waiting when one is taken. With
  // `typedAhead`, all the keys left are waiting, as in a paste.
  bool keyWaiting() override { return typedAhead && !keys.empty(); }

  std::deque<platform::Key> keys;
  int taken = 0;
  bool typedAhead = false;
};

}  // namespace vellumo::fakes
