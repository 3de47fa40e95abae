#include "platform/exec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumo::platform {
namespace {

// Every program of the system looks for another so: the module for vellumo, vellumo for the
// module and for vellumo-browser.
TEST(ProgramPaths, OnlyInTheProgramsOwnDirectories) {
  const struct {
    std::vector<std::string> directories;
    const char* program;
    std::vector<std::string> paths;
  } cases[] = {
      {{"/usr/bin"}, "vellumo", {"/usr/bin/vellumo"}},
      {{"/usr/bin"}, "vellumo-sort", {"/usr/bin/vellumo-sort"}},
      // Started through a link in bin to the file in pkg: bin first, then pkg.
      {{"/opt/bin", "/opt/pkg"}, "vellumo", {"/opt/bin/vellumo", "/opt/pkg/vellumo"}},
      // Started as ./vellumo-sort or bin/vellumo-sort: relative to where it started.
      {{".", "/srv/data"}, "vellumo", {"./vellumo", "/srv/data/vellumo"}},
      {{"bin"}, "vellumo-browser", {"bin/vellumo-browser"}},
      {{"/"}, "vellumo", {"/vellumo"}},
      {{"/opt/bin/"}, "vellumo-sort", {"/opt/bin/vellumo-sort"}},
      // Its own directories unknown: the current directory is not tried in their place.
      {{}, "vellumo", {}},
      {{""}, "vellumo", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.paths, programPaths(c.directories, c.program))
        << c.program << " in " << testing::PrintToString(c.directories);
}

}  // namespace
}  // namespace vellumo::platform
