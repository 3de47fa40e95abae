#pragma once

#include "platform/terminal.h"

namespace vellumo::fakes {

// Keeps the last image painted; a window of 80 by 24 unless the test makes it another.
class FakeTerminal : public platform::Terminal {
 public:
  int startWidth() const override { return width; }
  platform::WindowSize windowSize() const override { return window; }
  void show(const platform::ScreenImage& image) override {
    last = image;
    ++paints;
    released = false;
  }
  void release() override { released = true; }
  void takeKeysOnly() override {
    released = false;
    ++keysOnly;
  }

  int width = 80;
  platform::WindowSize window{80, 24};
  platform::ScreenImage last;
  int paints = 0;
  bool released = false;
  int keysOnly = 0;  // takeKeysOnly calls
};

}  // namespace vellumo::fakes
