/*
 * Records screen output for a test to inspect: each show counts as a paint and clears the released
 * flag that release sets.
 */
#pragma once

#include "platform/terminal.h"

namespace vellumo::fakes {

// Keeps the last image painted.
class FakeTerminal : public platform::Terminal {
 public:
  int startWidth() const override { return width; }
  void show(const platform::ScreenImage& image) override {
    last = image;
    ++paints;
    released = false;
  }
  void release() override { released = true; }

  int width = 80;
  platform::ScreenImage last;
  int paints = 0;
  bool released = false;
};

}  // namespace vellumo::fakes
