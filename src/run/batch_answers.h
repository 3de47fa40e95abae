// The dialogue answered from arguments, for the batch runner: the answers (see
// dbfiles/sort_answers.h) checked as the dialogue takes them, then typed into the module's own
// dialogue on a screen nobody sees, so the SortSpec is the one a user typing the same answers
// gets. A refusal is a BatchRefusal, never a stop.
#pragma once

#include "base/run_tables.h"
#include "dbfiles/sort_answers.h"
#include "platform/clock.h"
#include "screen/text_screen.h"

namespace vellumo {

// Checks that every answer names a field exactly and gives a key length in range, so the
// dialogue takes each at the first try, then types the answers into the dialogue on `screen`.
// Returns the SortSpec the dialogue fills, direction included.
SortSpec answerDialogue(const BatchAnswers& answers, const FieldTable& fields, TextScreen& screen);

// The progress lines read the time of day only to show it, and a screen nobody sees shows
// nothing: working out the local time (the time-zone file, read at the first call) would be
// spent on nobody.
class UnseenClock : public platform::Clock {
 public:
  platform::TimeOfDay now() override { return {}; }
};

}  // namespace vellumo
