// The sort module as the browser's `s` starts it, faked: each run does what the test gives it
// to the disk (the module's new index, say) and ends as the test says; it records the
// databases it ran on and whether the terminal was released then, as it must be.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "browser/sort_module.h"
#include "fakes/fake_terminal.h"

namespace vellumo::fakes {

class FakeSortModule : public browser::SortModule {
 public:
  explicit FakeSortModule(const FakeTerminal& terminal) : terminal_(terminal) {}

  // The next runs end so, after `work` (when given).
  void endWith(browser::SortRun outcome, std::function<void()> work = {}) {
    outcome_ = std::move(outcome);
    work_ = std::move(work);
  }

  browser::SortRun run(const std::string& name) override {
    runs.push_back(name);
    releasedAtRun.push_back(terminal_.released);
    if (work_) work_();
    return outcome_;
  }

  std::vector<std::string> runs;
  std::vector<bool> releasedAtRun;

 private:
  const FakeTerminal& terminal_;
  browser::SortRun outcome_;  // not started, unless the test says otherwise
  std::function<void()> work_;
};

}  // namespace vellumo::fakes
