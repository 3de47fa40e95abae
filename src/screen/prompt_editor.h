// The prompt-line editor: every question is asked on row 25, columns 1 to 39. The answer is
// typed into a field of underscores; keys outside the allowed ranges beep. It has no error
// path and raises no stop of its own.
#pragma once

#include <cstdint>
#include <string>

#include "screen/console.h"

namespace vellumo {

inline constexpr int PROMPT_ROW = 25;
inline constexpr int PROMPT_COLUMNS = 39;  // fits a 40- and an 80-column screen alike

struct EditRequest {
  std::string prompt;  // shown before the field; holds the answer afterwards
  std::string ranges;  // pairs of characters, lowest and highest; an odd last one is ignored
  int16_t mode = 0;    // 100 * minimum length + maximum length; the maximum alone afterwards
};

// Asks the question and leaves the answer in request.prompt, the maximum length in
// request.mode. Returns only on Enter with an answer of allowed length; the prompt line is
// then blank and the cursor at row 25, column 1.
void editLine(EditRequest& request, Console& console);
// Appends " Press (ENTER):" to the prompt and runs editLine with the ranges and mode the
// request holds (after an earlier edit: a minimum of 0 and the previous maximum).
void editLineWithNotice(EditRequest& request, Console& console);
// Blanks columns 1 to 39 of row 25 without ending the line; the cursor ends at row 25, column 1.
void clearPromptLine(TextScreen& screen);
// The keystroke loop from the cursor's column on. Takes the minimum off request.mode.
std::string readAnswer(EditRequest& request, Console& console);
// The beep that answers a refused key. While more keys are already typed (a paste), it waits
// for no earlier beep: a burst of refused keys sounds while it is taken and costs at most the
// wait of its last key.
void answerWithBeep(Console& console);

}  // namespace vellumo
