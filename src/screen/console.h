// What a question needs: the screen to draw on, the keyboard to read and the speaker to beep.
#pragma once

#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "screen/text_screen.h"

namespace vellumo {

struct Console {
  TextScreen& screen;
  platform::Keyboard& keyboard;
  platform::Speaker& speaker;
};

}  // namespace vellumo
