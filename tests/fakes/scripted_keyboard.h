// Keys typed in advance. Running out of keys is a test error: the code under test would wait
// for ever, so next() throws instead. Given a terminal, it keeps the screen the terminal showed
// when each key was asked for; a step of the test's can run just before a chosen key is handed
// out (another program at work, a window made larger).
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "fakes/fake_terminal.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

namespace vellumo::fakes {

class ScriptedKeyboard : public platform::Keyboard {
 public:
  ScriptedKeyboard() = default;
  explicit ScriptedKeyboard(const FakeTerminal& terminal) : terminal_(&terminal) {}

  // Each character of `text` as one ordinary key ("\r" is Enter).
  void type(std::string_view text) {
    for (char c : text) keys.push_back(platform::Key(1, c));
  }
  void press(platform::Key key) { keys.push_back(std::move(key)); }
  void press(const std::vector<platform::Key>& sequence) {
    keys.insert(keys.end(), sequence.begin(), sequence.end());
  }
  // `step` runs before key `number` (0 for the first key typed) is handed out.
  void beforeKey(size_t number, std::function<void()> step) { steps_[number] = std::move(step); }
  // `step` runs before the next key typed from now on is handed out.
  void beforeNextKey(std::function<void()> step) {
    beforeKey(static_cast<size_t>(taken) + keys.size(), std::move(step));
  }

  platform::Key next() override {
    if (keys.empty()) throw std::runtime_error("ScriptedKeyboard: no keys left");
    if (terminal_ != nullptr) screens.push_back(terminal_->last);
    if (auto step = steps_.find(static_cast<size_t>(taken)); step != steps_.end()) step->second();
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
  // With a terminal: screens[i] is what it showed when key i was asked for.
  std::vector<platform::ScreenImage> screens;

 private:
  const FakeTerminal* terminal_ = nullptr;
  std::map<size_t, std::function<void()>> steps_;
};

}  // namespace vellumo::fakes
