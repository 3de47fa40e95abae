#include "platform/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace vellumo::platform {
namespace {

void someHandler(int) {}

void (*handlerOf(int signal))(int) {
  struct sigaction action {};
  sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

// A process that ends without taking the terminal gives every signal back the action it had:
// an ignored one stays ignored, a handler of its own stays its own, a default stays default.
TEST(StopSignals, RestoringPutsBackWhatEachSignalDidBefore) {
  const struct {
    int signal;
    void (*before)(int);
  } cases[] = {{SIGTERM, SIG_IGN}, {SIGHUP, someHandler}, {SIGINT, SIG_DFL},
               {SIGQUIT, SIG_IGN}, {SIGXFSZ, SIG_DFL},    {SIGPIPE, someHandler}};
  struct sigaction saved[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); ++i) {
    sigaction(cases[i].signal, nullptr, &saved[i]);
    signal(cases[i].signal, cases[i].before);
  }
  installStopSignals();
  for (const auto& c : cases) EXPECT_NE(c.before, handlerOf(c.signal)) << c.signal;
  restoreStopSignals();
  for (const auto& c : cases) EXPECT_EQ(c.before, handlerOf(c.signal)) << c.signal;
  for (size_t i = 0; i < std::size(cases); ++i) sigaction(cases[i].signal, &saved[i], nullptr);
}

}  // namespace
}  // namespace vellumo::platform
