/*
 * Runs programs as child processes and watches them while they are alive. start forks and returns
 * at once. finish then reaps the child and reads back the files its output went to, and hasEnded
 * may be asked in between. The strace helpers build argument lists for start, or look into the log
 * and the children of a strace that is running. The other queries read /proc afresh on each call,
 * so an answer is a snapshot that may already be out of date.
 */
#include "e2e/held_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vellumo::e2e {

namespace fs = std::filesystem;

// A shell that cannot find strace exits with 127, so a missing program also gives false.
bool haveStrace() { return std::system("strace -V > /dev/null 2>&1") == 0; }

Started start(const fs::path& dir, const fs::path& side, const std::vector<std::string>& argv,
              const std::optional<fs::path>& in, int out, int err) {
  // The counter gives each start in this test process its own file names, so several children can
  // share one side directory.
  static int count = 0;
  ++count;
  Started s;
  if (out < 0) s.out = side / ("out" + std::to_string(count));
  if (err < 0) s.err = side / ("err" + std::to_string(count));
  // Everything the child needs is made before the fork: only async-signal-safe calls follow.
  std::vector<const char*> args;
  // These pointers reach into argv's own strings, and execvp needs the null pointer that ends the
  // list.
  for (const std::string& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  const std::string input = in ? in->string() : "/dev/null";
  const std::string outFile = s.out.string();
  const std::string errFile = s.err.string();
  s.pid = fork();
  if (s.pid < 0) throw std::runtime_error("fork failed");
  if (s.pid == 0) {
    // The streams are opened before chdir, so relative paths for them resolve against the caller's
    // directory, while a relative program path with a slash resolves against dir.
    dup2(open(input.c_str(), O_RDONLY), STDIN_FILENO);
    dup2(out >= 0 ? out : open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    dup2(err >= 0 ? err : open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    // _exit leaves the parent's exit handlers and copied stdio buffers alone. finish reports 126
    // for a directory that cannot be entered and 127 for a program that cannot be run.
    if (chdir(dir.c_str()) != 0) _exit(126);
    execvp(args[0], const_cast<char* const*>(args.data()));
    _exit(127);
  }
  return s;
}

Outcome finish(const Started& s) {
  const auto deadline = std::chrono::steady_clock::now() + 4 * WAIT_LIMIT;
  int status = 0;
  while (waitpid(s.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      // SIGKILL ends even a stopped process, so the blocking wait that follows returns and no
      // zombie is left.
      kill(s.pid, SIGKILL);
      waitpid(s.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Outcome o;
  // Follows the shell's convention: exit code 1 gives 1, death by SIGKILL (9) gives 137.
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (!s.out.empty()) o.out = readFile(s.out).value_or("");
  if (!s.err.empty()) o.err = readFile(s.err).value_or("");
  return o;
}

Outcome run(const fs::path& dir, const fs::path& side, const std::vector<std::string>& argv,
            const std::optional<fs::path>& in) {
  return finish(start(dir, side, argv, in));
}

bool hasEnded(const Started& s) {
  // With WNOHANG, waitid returns 0 even when the child still runs. si_pid then stays 0, so
  // comparing it with the pid tells the two apart.
  siginfo_t info{};
  // WNOWAIT leaves it a zombie, for finish to wait for.
  return waitid(P_PID, static_cast<id_t>(s.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == s.pid;
}

// The child is reaped before the return, so the id names no process until the kernel uses it
// again.
pid_t endedProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}

std::vector<std::string> tracedBy(const std::vector<std::string>& options,
                                  const std::vector<std::string>& argv) {
  // Leak detection does not work under ptrace. It is switched off last in the list because a later
  // option overrides an earlier one, and the caller's other options are kept.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> all = {
      "env", "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0",
      "strace", "-f"};
  all.insert(all.end(), options.begin(), options.end());
  all.insert(all.end(), argv.begin(), argv.end());
  return all;
}

std::vector<std::string> underStrace(const std::string& injection, std::vector<std::string> argv,
                                     const fs::path& log) {
  // With -o the trace goes to the log and stays out of the program's standard error. Signals and
  // stops are logged beside the four calls, which stoppedUnderStrace relies on.
  return tracedBy(
      {"-o", log.string(), "-e", "trace=rename,fsync,write,pwrite64", "-e", "inject=" + injection},
      argv);
}

bool stoppedUnderStrace(const fs::path& log) {
  // strace writes each line whole as it ends; this one once the process has stopped.
  return readFile(log).value_or("").find("--- stopped by SIGSTOP ---") != std::string::npos;
}

pid_t tracedChild(pid_t strace, const std::string& program) {
  // Stays -1 if no matching child appears before waitUntil gives up.
  pid_t found = -1;
  waitUntil([&] {
    std::istringstream children(
        procLine(strace, ("task/" + std::to_string(strace) + "/children").c_str()));
    // The NUL makes the whole first argument match, so "vellumo" does not find "vellumo-sort". A
    // child that has not yet called exec still shows strace's command line and is passed over.
    for (pid_t child; children >> child;)
      if (commandLine(child).starts_with(program + '\0')) found = child;
    return found > 0;
  });
  return found;
}

// Gives the first line, from a single read of at most 4096 bytes, or an empty string if the file
// cannot be opened or read.
std::string procLine(pid_t pid, const char* file) {
  const int fd = open(("/proc/" + std::to_string(pid) + "/" + file).c_str(), O_RDONLY);
  if (fd < 0) return "";
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  close(fd);
  const std::string text(buffer, got > 0 ? static_cast<size_t>(got) : 0);
  return text.substr(0, text.find('\n'));
}

long long bytesRead(pid_t pid) {
  const std::string line = procLine(pid, "io");
  // rchar stands on the first line of io; "rchar: 512" gives 512 from the seventh character on.
  if (!line.starts_with("rchar: ")) return -1;
  return std::atoll(line.c_str() + 7);
}

// Opens the process's standard input anew through /proc and asks how many bytes wait unread.
// O_NOCTTY keeps a terminal from becoming this process's own; -1 means the count could not be had.
int typedAhead(pid_t pid) {
  const int fd =
      open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  int waiting = -1;
  if (ioctl(fd, FIONREAD, &waiting) != 0) waiting = -1;
  close(fd);
  return waiting;
}

// An unknown count of -1 gives false, so a process that is gone does not pass for one that has
// read everything.
bool typedAllRead(pid_t pid) { return typedAhead(pid) == 0; }

std::string commandLine(pid_t pid) {
  // Read with read(2): a process that ends meanwhile gives an error, not an exception.
  const int fd = open(("/proc/" + std::to_string(pid) + "/cmdline").c_str(), O_RDONLY);
  if (fd < 0) return "";
  std::string line;
  char buffer[512];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
    line.append(buffer, static_cast<size_t>(got));
  close(fd);
  return line;
}

// Builds the form /proc gives, with a NUL after each argument including the last, so the result
// compares directly with commandLine.
std::string commandLineOf(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) line += argument + '\0';
  return line;
}

std::vector<pid_t> processIds() {
  std::vector<pid_t> pids;
  for (const auto& entry :
       fs::directory_iterator("/proc", fs::directory_options::skip_permission_denied)) {
    const std::string name = entry.path().filename().string();
    if (!name.empty() && std::all_of(name.begin(), name.end(), ::isdigit))
      pids.push_back(std::stoi(name));
  }
  return pids;
}

bool stopped(pid_t pid) {
  const std::string stat = procLine(pid, "stat");
  // The program name stands in parentheses and may hold blanks or a ")" itself, so the last ")" is
  // sought; the state letter is two characters on.
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() &&
         (stat[close + 2] == 't' || stat[close + 2] == 'T');
}

bool waitsForTheDirectory(pid_t pid) {
  // The file begins with the number of the call the process is blocked in. The blank keeps 73 from
  // matching 730. It does not show which file is meant; lockRole does.
  return procLine(pid, "syscall").starts_with(std::to_string(SYS_flock) + " ");
}

namespace {

// Calls visit(owner, queued) for each flock on `directory` that /proc/locks lists, in its
// order: the owner's process id, and whether it is queued behind the holder.
template <typename Visit>
void flocksOn(const fs::path& directory, Visit visit) {
  struct stat st;
  if (::stat(directory.c_str(), &st) != 0) return;
  // As /proc/locks names the file: its device's major and minor in hex, then its inode.
  char file[64];
  std::snprintf(file, sizeof file, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  // A line reads "1: FLOCK  ADVISORY  WRITE 4087 fe:00:11002002 0 EOF", with "->" after the
  // number for a process queued behind the holder.
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream words(line);
    std::string number, kind, mode, access, owner, name;
    words >> number >> kind;
    // For a queued process the second word is "->", so the kind is read again from the third and
    // the later words fall into place.
    const bool queued = kind == "->";
    if (queued) words >> kind;
    words >> mode >> access >> owner >> name;
    if (kind == "FLOCK" && name == file) visit(owner, queued);
  }
}

}  // namespace

// The first entry listed for the process decides; a directory that cannot be examined gives NONE.
LockRole lockRole(pid_t pid, const fs::path& directory) {
  LockRole role = LockRole::NONE;
  flocksOn(directory, [&](const std::string& owner, bool queued) {
    if (role == LockRole::NONE && owner == std::to_string(pid))
      role = queued ? LockRole::WAITS : LockRole::HOLDS;
  });
  return role;
}

int waitersFor(const fs::path& directory) {
  int waiting = 0;
  flocksOn(directory, [&](const std::string&, bool queued) { waiting += queued ? 1 : 0; });
  return waiting;
}

}  // namespace vellumo::e2e
