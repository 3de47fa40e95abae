// The batch runner as a child process of a test, for runs that overlap, are killed, or run
// under limits: started in a directory with standard input and output on /dev/null.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vellumo::e2e {

struct BatchStart {
  std::filesystem::path directory;
  std::vector<std::string> arguments;
  // Standard error goes to this file; with `closedError` to a pipe that nobody reads, its
  // reading end closed before the runner starts.
  std::filesystem::path errors;
  bool closedError = false;
  // Shell commands run first in the child, such as "ulimit -v 20000".
  std::string limits;
};

// Starts vellumo-batch as `start` says; returns its process id.
pid_t startBatch(const BatchStart& start);

// Waits for `pid` to end (as finish does, see held_processes.h): the exit status, or 128 + the
// signal that ended it.
int waitForBatch(pid_t pid);

}  // namespace vellumo::e2e
