// The prompt-line editor: every question is asked on row 25, columns 1 to 39. The answer is
// typed into a field of underscores; keys outside the allowed ranges beep.
#pragma once

#include <cstdint>
#include <string>

#include "screen/console.h"

namespace vellumo {

struct EditRequest {
  std::string prompt;  // shown before the field; holds the answer afterwards
  std::string ranges;  // pairs of characters, lowest and highest
  int16_t mode = 0;    // 100 * minimum length + maximum length; the maximum alone afterwards
};

void editLine(EditRequest& request, Console& console);
void editLineWithNotice(EditRequest& request, Console& console);
void clearPromptLine(TextScreen& screen);
std::string readAnswer(EditRequest& request, Console& console);

}  // namespace vellumo
