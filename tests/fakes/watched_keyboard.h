// Keys typed in advance, with the screen the terminal showed when each was asked for, and a
// step that runs just before a given key is handed out (another program at work, a window
// made larger). Running out of keys is a test error, as for ScriptedKeyboard.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fakes/fake_terminal.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

namespace vellumo::fakes {

class WatchedKeyboard : public platform::Keyboard {
 public:
  explicit WatchedKeyboard(const FakeTerminal& terminal) : terminal_(terminal) {}
  void type(const std::string& text) {
    for (char c : text) keys_.emplace_back(1, c);
  }
  void press(const platform::Key& key) { keys_.push_back(key); }
  void press(const std::vector<platform::Key>& keys) {
    keys_.insert(keys_.end(), keys.begin(), keys.end());
  }
  // `step` runs before the next key typed from now on is handed out.
  void beforeNextKey(std::function<void()> step) { steps_[keys_.size()] = std::move(step); }

  platform::Key next() override {
    if (taken_ >= keys_.size()) throw std::runtime_error("WatchedKeyboard: no keys left");
    screens.push_back(terminal_.last);
    if (auto step = steps_.find(taken_); step != steps_.end()) step->second();
    return keys_[taken_++];
  }

  std::vector<platform::ScreenImage> screens;  // screens[i]: shown when key i was asked for

 private:
  const FakeTerminal& terminal_;
  std::vector<platform::Key> keys_;
  size_t taken_ = 0;
  std::map<size_t, std::function<void()>> steps_;
};

}  // namespace vellumo::fakes
