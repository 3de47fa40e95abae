/*
 * Gathers line numbers into a bounded list of runs and a full count, and words them for a message.
 * Both add methods go through addRun, which extends the last run, opens another, or only notes
 * that there are more.
 */
#include "frontend/line_runs.h"

namespace vellumo::frontend {

void LineRuns::addRun(int first, int last, int lines) {
  count_ += lines;
  // A repeated line is counted but makes no run.
  if (!runs_.empty() && last <= runs_.back().second) return;
  if (!runs_.empty() && !more_ && first == runs_.back().second + 1) {
    runs_.back().second = last;
  } else if (runs_.size() < RUNS_SHOWN) {
    runs_.emplace_back(first, last);
  } else {
    more_ = true;
  }
}

void LineRuns::add(int line) { addRun(line, line, 1); }

void LineRuns::add(const LineRuns& later) {
  // Zero lines are passed because later.count_, added below, already covers them, dropped runs
  // included.
  for (const auto& [first, last] : later.runs_) addRun(first, last, 0);
  count_ += later.count_;
  if (later.more_) more_ = true;
}

std::string LineRuns::text() const {
  if (count_ == 1) return "line " + std::to_string(runs_.front().first);
  std::string text = "lines ";
  for (size_t k = 0; k < runs_.size(); ++k) {
    const auto [first, last] = runs_[k];
    if (k > 0) text += k + 1 == runs_.size() && !more_ ? " and " : ", ";
    text += std::to_string(first);
    if (last > first) text += "-" + std::to_string(last);
  }
  if (more_) text += ", ...";
  return text + " (" + std::to_string(count_) + " lines)";
}

}  // namespace vellumo::frontend
