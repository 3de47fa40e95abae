/*
 * Forks and execs the batch runner, then polls for its end and turns the wait status into one
 * number. Each pid from startBatch needs one waitForBatch, which reaps the child.
 */
#include "e2e/batch_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "e2e/programs.h"
#include "e2e/tmux_session.h"

namespace vellumo::e2e {

pid_t startBatch(const BatchStart& start) {
  int errorPipe[2] = {-1, -1};
  if (start.closedError && pipe(errorPipe) != 0) throw std::runtime_error("pipe failed");
  // Everything the child needs is made before the fork: only async-signal-safe calls follow.
  const std::string shellCommand = start.limits + "; exec \"$0\" \"$@\"";
  const std::string program = batchRunner();
  std::vector<const char*> argv;
  // The shell takes the program as $0 and the arguments as $@, so they need no quoting; exec keeps
  // the forked pid, so a later kill reaches the runner.
  if (!start.limits.empty()) argv = {"/bin/sh", "-c", shellCommand.c_str()};
  argv.push_back(program.c_str());
  for (const std::string& argument : start.arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    if (start.closedError) {
      close(errorPipe[0]);
      dup2(errorPipe[1], STDERR_FILENO);
    } else {
      // Opened before chdir, so a relative path is resolved against the test's own directory.
      const int errors = open(start.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(errors >= 0 ? errors : devNull, STDERR_FILENO);
    }
    if (chdir(start.directory.c_str()) != 0) _exit(126);
    execv(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  if (start.closedError) {
    // While the parent kept its copy of the reading end, the child's writes could still succeed.
    close(errorPipe[0]);
    close(errorPipe[1]);
  }
  return child;
}

int waitForBatch(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child, leaving no zombie; SIGKILL is 9, so the result is 137.
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace vellumo::e2e
