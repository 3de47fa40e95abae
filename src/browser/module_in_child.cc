/*
 * Runs the sort module as a child process for one database and reports how it ended as a SortRun.
 * The directory hold is taken before the handoff is written and released through a callback given
 * to runChild. Front-end errors become the result's line instead of leaving run.
 */
#include "browser/module_in_child.h"

#include <cstring>
#include <optional>

#include "frontend/command_world.h"
#include "frontend/front_end_error.h"
#include "frontend/sort_command.h"
#include "frontend/sort_run_marker.h"
#include "frontend/text_codes.h"

namespace vellumo::browser {

SortRun ModuleInChildProcess::run(const std::string& name) {
  SortRun run;
  try {
    const std::string module = frontend::programBeside(module_, frontend::SORT_MODULE);
    // As for vellumo sort NAME: held until the module has read this CHAIN.EZ, the hold passed
    // on to the child alone.
    std::optional<platform::DirectoryHold> hold(std::in_place, disk_);
    frontend::prepareHandoff(disk_, name, 80);
    const platform::ChildEnd end = module_.runChild(
        module,
        [&] {
          frontend::markSortRun(process_, frontend::SortRunMarker::Mode::wait, name);
          disk_.keepHoldAcrossExec();
        },
        [&] { hold.reset(); });
    // The module did not run, so `ended` and `status` keep their initial values and only the line
    // is set.
    if (end.startError != 0) {
      run.line = module + " cannot be started: " + std::strerror(end.startError) +
                 "; the index is as it was";
      return run;
    }
    run.ended = end.status == 0 ? SortRun::Ended::handedBack : SortRun::Ended::stopped;
    run.status = end.status;
    // Just the first line of the error output is kept; without a line break, find gives npos and
    // substr takes it all.
    run.line = frontend::visibleText(end.errorOutput.substr(0, end.errorOutput.find('\n')));
  } catch (const frontend::FrontEndError& error) {
    run.line = error.line;
  }
  return run;
}

}  // namespace vellumo::browser
