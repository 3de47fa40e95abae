/*
 * Starts the batch runner as a child process, optionally under shell limits or with an error
 * output nobody reads, and later collects its exit status by process id.
 */
#include "e2e/batch_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/held_processes.h"
#include "e2e/programs.h"

namespace vellumo::e2e {

pid_t startBatch(const BatchStart& batch) {
  std::vector<std::string> argv;
  // The shell takes the runner's path as $0 and the arguments as $@, so their quoting survives;
  // exec keeps the process id, so the one returned is the runner's own.
  if (!batch.limits.empty()) argv = {"/bin/sh", "-c", batch.limits + "; exec \"$0\" \"$@\""};
  argv.push_back(batchRunner());
  argv.insert(argv.end(), batch.arguments.begin(), batch.arguments.end());
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int errorPipe[2] = {-1, -1};
  int errors = -1;
  if (batch.closedError) {
    if (pipe2(errorPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // With no read end left, whatever the runner writes to its error output fails.
    close(errorPipe[0]);
    errors = errorPipe[1];
  } else {
    errors = open(batch.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  const Started started = start(batch.directory, batch.directory, argv, std::nullopt, devNull,
                                errors >= 0 ? errors : devNull);
  close(devNull);
  if (errors >= 0) close(errors);
  return started.pid;
}

int waitForBatch(pid_t pid) { return finish(Started{pid, {}, {}}).status; }

}  // namespace vellumo::e2e
