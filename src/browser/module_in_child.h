// The browser's `s` as vellumo-browser runs it: the module's dialogue in a child process, with
// CHAIN.EZ written for it and the directory's hold passed on to the child alone; the module's
// hand-back (the `vellumo` it passes control to, in that child) ends at once, or the module
// stops on its own.
#pragma once

#include <string>

#include "browser/sort_module.h"
#include "platform/disk.h"
#include "platform/exec.h"
#include "platform/process.h"

namespace vellumo::browser {

class ModuleInChildProcess : public SortModule {
 public:
  // `module`: the sort module, whose command line is its name alone.
  ModuleInChildProcess(platform::Disk& disk, platform::Process& process, platform::Exec& module)
      : disk_(disk), process_(process), module_(module) {}
  SortRun run(const std::string& name) override;

 private:
  platform::Disk& disk_;
  platform::Process& process_;
  platform::Exec& module_;
};

}  // namespace vellumo::browser
