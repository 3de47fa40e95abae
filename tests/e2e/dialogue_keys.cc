/*
 * Plays a list of answers into a session, holding back each one until its question stands on the
 * bottom row.
 */
#include "e2e/dialogue_keys.h"

#include <gtest/gtest.h>

namespace vellumo::e2e {

void expectPrompt(const TmuxSession& session, const std::string& prompt) {
  ASSERT_TRUE(session.waitForRow(session.rows(), prompt)) << "waiting for '" << prompt << "'\n"
                                                          << shown(session.screen());
}

void answerSteps(TmuxSession& session, const std::vector<DialogueStep>& steps,
                 bool enterAfterLast) {
  for (size_t i = 0; i < steps.size(); ++i) {
    // A failed ASSERT leaves only expectPrompt; this wrapper makes answerSteps return too, before
    // it types.
    ASSERT_NO_FATAL_FAILURE(expectPrompt(session, steps[i].prompt));
    if (!steps[i].answer.empty()) session.type(steps[i].answer);
    if (enterAfterLast || i + 1 < steps.size()) session.press("Enter");
  }
}

}  // namespace vellumo::e2e
