/*
 * Checks how errno values map to ExecResult, which directories PosixExec reports for the running
 * program, and what replaceWith returns when nothing can be started. The last test makes a scratch
 * directory the current one, so it has to go back to the old directory before it removes the
 * scratch one.
 */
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

}  // namespace
}  // namespace vellumo::platform
