// The module's sort dialogue answered in a real terminal as a user answers it: each question
// waited for on the prompt row (the window's last, where the module asks: row 25 of the
// default pane), then the answer typed. Callers wrap these helpers in
// ASSERT_NO_FATAL_FAILURE: typing on past a missed question only buries the first failure
// under timeouts.
#pragma once

#include <string>
#include <vector>

#include "e2e/tmux_session.h"

namespace vellumo::e2e {

// Waits for the prompt row to read `prompt`, failing the test (with the screen) when it does
// not.
void expectPrompt(const TmuxSession& session, const std::string& prompt);

// One question as row 25 shows it ("SORT FIELD # 1:____________", " 15:LENGTH?__") and what
// is typed to it before Enter (nothing: Enter alone).
struct DialogueStep {
  std::string prompt;
  std::string answer;
};

// Each step in turn: its question waited for, its answer typed, Enter pressed. With
// `enterAfterLast` false the last answer is typed but its Enter is left to the caller.
void answerSteps(TmuxSession& session, const std::vector<DialogueStep>& steps,
                 bool enterAfterLast = true);

}  // namespace vellumo::e2e
