// A sort's progress as it was told: each pass's number in turn, then 0 for the end.
#pragma once

#include <vector>

#include "base/sort_progress.h"

namespace vellumo::fakes {

class RecordingProgress final : public SortProgress {
 public:
  void passBegins(int pass) override { reports.push_back(pass); }
  void sortEnds() override { reports.push_back(0); }

  std::vector<int> reports;
};

}  // namespace vellumo::fakes
