// Passing control to another program in the current directory, in the same process and with
// the same command line.
#pragma once

#include <string>

namespace vellumo::platform {

enum class ExecResult { notFound, noMemory, notLoadable };

class Exec {
 public:
  virtual ~Exec() = default;
  // Starts `program` in place of this one. Returns only when it could not be started.
  virtual ExecResult replaceWith(const std::string& program) = 0;
};

}  // namespace vellumo::platform
