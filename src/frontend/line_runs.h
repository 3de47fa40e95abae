// Lines of the input as a line of a message shows them: the first runs of lines and how many
// lines there are in all, in the same memory however many there are.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vellumo::frontend {

class LineRuns {
 public:
  // Requires: lines come in order.
  void add(int line);
  // The lines of `later`, which all come after these.
  void add(const LineRuns& later);
  void clear() { *this = LineRuns(); }
  int count() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Requires: not empty.
  int first() const { return runs_.front().first; }
  // "line 7", "lines 2-1463 (1462 lines)", "lines 2, 5-7 and 9 (5 lines)", and past
  // RUNS_SHOWN runs "lines 2, 5-7, 9, 12, 15, ... (40 lines)".
  std::string text() const;

  static constexpr size_t RUNS_SHOWN = 5;

 private:
  // A run of `lines` lines from `first` on, after those kept.
  void addRun(int first, int last, int lines);

  std::vector<std::pair<int, int>> runs_;  // first and last line of each, at most RUNS_SHOWN
  bool more_ = false;                      // more runs than those kept
  int count_ = 0;
};

}  // namespace vellumo::frontend
