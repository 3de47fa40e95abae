// The marker of a run of the sort module that the front end starts, in the environment
// variable VELLUMO_SORT_RUN as "PID:MODE:NAME". The module passes its environment on untouched
// to the `vellumo` it passes control back to, in the same process (PID), which so knows that
// control comes back from that run. MODE "open": the browser then opens on NAME (vellumo sort
// NAME); "wait": the browser that started the module waits for it in the parent process, and
// the `vellumo` ends at once. A `vellumo` started any other way finds no marker of its own, so
// an old CHAIN.EZ never reopens a database. An exec keeps the process, so vellumo-browser
// started in place of `vellumo` reads the same marker.
#pragma once

#include <optional>
#include <string>

#include "platform/process.h"

namespace vellumo::frontend {

inline constexpr const char* SORT_RUN_VARIABLE = "VELLUMO_SORT_RUN";

struct SortRunMarker {
  enum class Mode { open, wait };
  Mode mode = Mode::open;
  std::string name;
};

// Marks the module's run, which this process is about to become (or start in a child, whose
// process runs this), for database `name`.
void markSortRun(platform::Process& process, SortRunMarker::Mode mode, const std::string& name);

// The marker of a run this process started, left in the environment; nothing when there is
// none, or the one there is another process's or no marker of this form.
std::optional<SortRunMarker> ownSortRun(const platform::Process& process);
// The same, and the variable taken out of the environment, whoever set it: a program that this
// one starts later finds none.
std::optional<SortRunMarker> takeSortRun(platform::Process& process);

}  // namespace vellumo::frontend
