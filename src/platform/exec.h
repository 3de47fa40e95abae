// Passing control to another program by its path, in the same process and with the same
// command line.
#pragma once

#include <string>
#include <vector>

namespace vellumo::platform {

enum class ExecResult { notFound, noMemory, notLoadable };

class Exec {
 public:
  virtual ~Exec() = default;
  // The directories of this process's own program, without a trailing '/', in this order: the
  // directory of the path it was started through (which a link may have named), then the one
  // that holds its program file itself, when that is another; none that cannot be told.
  virtual std::vector<std::string> programDirectories() const = 0;
  // Starts the program file at `path` in place of this one; a path without '/' names a file
  // of the current directory, never one found through PATH. Returns only when it could not
  // be started.
  virtual ExecResult replaceWith(const std::string& path) = 0;
};

}  // namespace vellumo::platform
