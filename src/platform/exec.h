// Passing control to another program by its path, in the same process and with the same
// command line.
#pragma once

#include <string>

namespace vellumo::platform {

enum class ExecResult { notFound, noMemory, notLoadable };

class Exec {
 public:
  virtual ~Exec() = default;
  // The directory that holds this process's own program file, without a trailing '/', or ""
  // when it cannot be told.
  virtual std::string programDirectory() const = 0;
  // Starts the program file at `path` in place of this one; a path without '/' names a file
  // of the current directory, never one found through PATH. Returns only when it could not
  // be started.
  virtual ExecResult replaceWith(const std::string& path) = 0;
};

}  // namespace vellumo::platform
