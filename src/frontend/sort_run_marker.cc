/*
 * Writes and reads the environment variable by which a process knows a run of the module as its
 * own. The process number stands first and is compared on reading, so a value inherited by another
 * process counts as no marker.
 */
#include "frontend/sort_run_marker.h"

#include <string>

namespace vellumo::frontend {

namespace {

constexpr const char* OPEN = "open";
constexpr const char* WAIT = "wait";

}  // namespace

void markSortRun(platform::Process& process, SortRunMarker::Mode mode, const std::string& name) {
  process.setVariable(SORT_RUN_VARIABLE, std::to_string(process.processId()) + ":" +
                                             (mode == SortRunMarker::Mode::open ? OPEN : WAIT) +
                                             ":" + name);
}

std::optional<SortRunMarker> ownSortRun(const platform::Process& process) {
  const std::optional<std::string> value = process.variable(SORT_RUN_VARIABLE);
  if (!value) return std::nullopt;
  // The colon is part of the comparison, so that process 12 does not take a marker of process 123
  // for its own.
  const std::string own = std::to_string(process.processId()) + ":";
  if (!value->starts_with(own)) return std::nullopt;
  const std::string rest = value->substr(own.size());
  // Only the first colon separates, so a name may hold colons itself: "open:A:B" gives the name
  // A:B.
  const size_t colon = rest.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string mode = rest.substr(0, colon);
  if (mode != OPEN && mode != WAIT) return std::nullopt;
  return SortRunMarker{mode == OPEN ? SortRunMarker::Mode::open : SortRunMarker::Mode::wait,
                       rest.substr(colon + 1)};
}

std::optional<SortRunMarker> takeSortRun(platform::Process& process) {
  std::optional<SortRunMarker> marker = ownSortRun(process);
  process.removeVariable(SORT_RUN_VARIABLE);
  return marker;
}

}  // namespace vellumo::frontend
