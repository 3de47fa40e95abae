// Starting another program by its path: in the place of this one (the same process, with this
// one's command line), or in a child process that is waited for. The programs of the system
// stand side by side and find one another by one rule (programPaths).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vellumo::platform {

enum class ExecResult { notFound, noMemory, notLoadable };

// How a program run in a child process (Exec::runChild) ended.
struct ChildEnd {
  int startError = 0;       // errno of the exec when the program could not be started, else 0
  int status = 0;           // its exit status, or 128 + the number of the signal that ended it
  std::string errorOutput;  // what it wrote on standard error, its first 4 KiB
};

class Exec {
 public:
  virtual ~Exec() = default;
  // The directories of this process's own program, without a trailing '/', in this order: the
  // directory of the path it was started through (which a link may have named), then the one
  // that holds its program file itself, when that is another; none that cannot be told.
  virtual std::vector<std::string> programDirectories() const = 0;
  // 0 when a program file stands at `path` and may be started, else the errno that says why
  // not (ENOENT, ENOTDIR: none stands there).
  virtual int cannotStart(const std::string& path) const = 0;
  // Starts the program file at `path` in place of this one; a path without '/' names a file
  // of the current directory, never one found through PATH. Returns only when it could not
  // be started, with errno saying why.
  virtual ExecResult replaceWith(const std::string& path) = 0;
  // Starts the program file at `path` as replaceWith would, but in a child process, and waits
  // for it (and whatever it is replaced with in turn) to end. `inChild` runs in the child just
  // before the exec (to set its environment, to pass a hold on), `inParent` here at once after
  // the child is made (to give up what only the child is to keep). The child's standard error
  // is kept for the ChildEnd; its other streams are this process's.
  virtual ChildEnd runChild(const std::string& path, const std::function<void()>& inChild,
                            const std::function<void()>& inParent) = 0;
};

// Where a program of the system looks for `program`, another of them, in this order: in each
// of its own `programDirectories` (see Exec), never in the current directory in their place.
// Every path has a '/' ("./vellumo" for the current directory), so none is looked up through
// PATH. Only a missing file sends the search on to the next path.
inline std::vector<std::string> programPaths(const std::vector<std::string>& programDirectories,
                                             const std::string& program) {
  std::vector<std::string> paths;
  for (const std::string& directory : programDirectories)
    if (!directory.empty())
      paths.push_back(directory + (directory.back() == '/' ? "" : "/") + program);
  return paths;
}

}  // namespace vellumo::platform
