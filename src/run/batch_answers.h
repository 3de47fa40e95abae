// The dialogue's answers given as arguments, for runs without a user (the batch runner and
// `vellumo sort NAME FIELD:KEYLENGTH... A|D`): parsed and checked as the dialogue would take
// them, then typed into the module's own dialogue on a screen nobody sees, so the SortSpec is
// the one a user typing the same answers gets. A refusal is a BatchRefusal, never a stop.
#pragma once

#include <string>
#include <vector>

#include "base/run_tables.h"
#include "platform/clock.h"
#include "screen/text_screen.h"

namespace vellumo {

// Arguments the dialogue would not take: one line saying why, for standard error.
struct BatchRefusal {
  std::string line;
};

// One sort field as typed: the name answer and the key-length answer.
struct BatchAnswer {
  std::string name;
  std::string keyLength;
};

struct BatchAnswers {
  std::vector<BatchAnswer> fields;
  bool ascending = true;
};

// `arguments`: 1 to 10 NAME:KEYLENGTH, then A or D (either case). A name answer is 1 to 12
// characters from ' ' to 'z', a key-length answer one or two digits, as their questions allow.
// `usage` is the line given when the count of arguments is wrong.
BatchAnswers parseBatchAnswers(const std::vector<std::string>& arguments,
                               const std::string& usage);

// Checks that every answer names a field and gives a key length in range, so the dialogue
// takes each at the first try, then types the answers into the dialogue on `screen`.
// Returns the SortSpec the dialogue fills, direction included.
SortSpec answerDialogue(const BatchAnswers& answers, const FieldTable& fields,
                        TextScreen& screen);

// The progress lines read the time of day only to show it, and a screen nobody sees shows
// nothing: working out the local time (the time-zone file, read at the first call) would be
// spent on nobody.
class UnseenClock : public platform::Clock {
 public:
  platform::TimeOfDay now() override { return {}; }
};

}  // namespace vellumo
