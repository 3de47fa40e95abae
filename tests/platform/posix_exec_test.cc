#include "platform/posix_exec.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vellumo::platform {
namespace {

namespace fs = std::filesystem;

TEST(ExecResultOf, ErrnoValues) {
  const struct {
    int error;
    ExecResult result;
  } cases[] = {
      {ENOENT, ExecResult::notFound},     {ENOTDIR, ExecResult::notFound},
      {ENOMEM, ExecResult::noMemory},     {E2BIG, ExecResult::noMemory},
      {ENOEXEC, ExecResult::notLoadable}, {EACCES, ExecResult::notLoadable},
      {EIO, ExecResult::notLoadable},     {ETXTBSY, ExecResult::notLoadable},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, execResultOf(c.error)) << "errno " << c.error;
}

TEST(PosixExec, ProgramDirectoriesAreWhereThisProgramStands) {
  // A bare word has no directory part, so the directory expected below cannot be read out of
  // argv[0].
  char arg0[] = "anything";
  char* argv[] = {arg0, nullptr};
  const std::vector<std::string> directories = PosixExec(argv).programDirectories();
  // An assert, not an expect: back() on an empty vector is undefined.
  ASSERT_FALSE(directories.empty());
  // However ctest named this program, the last directory is its file's, and every one is it.
  EXPECT_EQ(fs::path(VELLUMO_UNIT_TESTS_DIR), fs::path(directories.back()));
  for (const std::string& directory : directories)
    EXPECT_TRUE(fs::equivalent(fs::path(VELLUMO_UNIT_TESTS_DIR), directory)) << directory;
}

// Only failures can be tried in-process: a program that starts replaces the test.
TEST(PosixExec, NameWithoutSlashOnlyLookedForInTheCurrentDirectory) {
  std::string pattern = (fs::temp_directory_path() / "posix_exec_XXXXXX").string();
  // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer, and pattern holds the
  // real name only after this call.
  ASSERT_NE(nullptr, mkdtemp(pattern.data()));
  const fs::path dir = pattern;
  const fs::path before = fs::current_path();
  std::ofstream(dir / "plain") << "not a program\n";
  fs::create_directory(dir / "folder");
  fs::current_path(dir);

  char arg0[] = "vellumo-sort";
  char* argv[] = {arg0, nullptr};
  PosixExec exec(argv);
  // "sh" exists on the PATH, but not here.
  EXPECT_EQ(ExecResult::notFound, exec.replaceWith("sh"));
  EXPECT_EQ(ExecResult::notFound, exec.replaceWith("vellumo"));
  EXPECT_EQ(ExecResult::notFound, exec.replaceWith("./vellumo"));
  // Executing a directory fails with EACCES, which execResultOf turns into notLoadable.
  EXPECT_EQ(ExecResult::notLoadable, exec.replaceWith("folder"));
  EXPECT_EQ(ExecResult::notLoadable, exec.replaceWith((dir / "plain").string()));

  fs::current_path(before);
  fs::remove_all(dir);
}

// /bin/sh -c SCRIPT in a child: its status, a signal, its standard error (more than a pipe
// holds, too, without the two waiting for each other), and a program that is not there.
TEST(PosixExec, ARunChildEndsWithTheChildsStatusAndStandardError) {
  const struct {
    const char* what;
    const char* path;
    std::string script;
    int startError;
    int status;
    std::string errorOutput;
  } cases[] = {
      {"a status", "/bin/sh", "exit 3", 0, 3, ""},
      {"standard error", "/bin/sh", "echo one >&2; echo three >&2; exit 1", 0, 1, "one\nthree\n"},
      {"a signal", "/bin/sh", "kill -TERM $$", 0, 128 + 15, ""},
      {"more than a pipe holds", "/bin/sh", "head -c 100000 /dev/zero >&2", 0, 0,
       std::string(4096, '\0')},
      {"the environment set in the child", "/bin/sh", "exit $RUN_CHILD_TEST", 0, 7, ""},
      {"no such program", "/nonexistent/program", "", ENOENT, 0, ""},
  };
  for (const auto& c : cases) {
    std::string script = c.script;
    char arg0[] = "sh";
    char dashC[] = "-c";
    char* argv[] = {arg0, dashC, script.data(), nullptr};
    PosixExec exec(argv);
    bool parentRan = false;
    const ChildEnd end = exec.runChild(
        c.path, [] { setenv("RUN_CHILD_TEST", "7", 1); }, [&] { parentRan = true; });
    EXPECT_EQ(c.startError, end.startError) << c.what;
    EXPECT_EQ(c.status, end.status) << c.what;
    EXPECT_EQ(c.errorOutput, end.errorOutput) << c.what;
    EXPECT_TRUE(parentRan) << c.what;
    EXPECT_EQ(nullptr, std::getenv("RUN_CHILD_TEST")) << "only the child's environment";
  }
}

}  // namespace
}  // namespace vellumo::platform
