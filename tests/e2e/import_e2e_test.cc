// `vellumo import` as a plain command in a shell: standard input that cannot be read, endless
// input, two imports of one new name held at the directory's hold, and a database whose
// fields were found from the data going out through export and back in unchanged, and the
// memory an import holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/database_fixture.h"
#include "e2e/held_processes.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"
#include "fakes/fixture_bytes.h"

namespace vellumo::e2e {
namespace {

namespace fs = std::filesystem;

// `/bin/sh -c line` in dirs.db, its outputs on files in dirs.side unless the line sends them
// elsewhere.
std::vector<std::string> shellLine(const std::string& line) { return {"/bin/sh", "-c", line}; }

int shell(const RunDirectories& dirs, const std::string& line) {
  return run(dirs.db, dirs.side, shellLine(line)).status;
}

// `</` and `<&-`: the input cannot be read, which is no empty input: the old database stays.
TEST(ImportEndToEnd, StandardInputThatCannotBeReadWritesNothing) {
  const struct {
    const char* what;
    const char* redirection;
    std::string line;
  } cases[] = {
      {"a directory", "< /",
       "vellumo: standard input cannot be read (Is a directory): nothing written; import reads "
       "the CSV rows from standard input\n"},
      {"closed", "<&-",
       "vellumo: standard input is closed: import reads the CSV rows from standard input "
       "(vellumo import NAME ... < rows.csv); nothing written\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunDirectories dirs;
    TestDatabase club{"T", {{"A", 5}}, {"Ann  ", "Bo   "}};
    club.writeTo(dirs.db);
    const std::optional<std::string> data = readFile(dirs.db / "T.DTA");
    const std::string err = (dirs.side / "err").string();
    EXPECT_EQ(1,
              shell(dirs, vellumoLine("import T A:5 --replace ") + c.redirection + " 2> " + err));
    EXPECT_EQ(c.line, readFile(err));
    EXPECT_EQ(data, readFile(dirs.db / "T.DTA"));
    EXPECT_EQ((std::vector<std::string>{"T.DTA", "T.HDR", "T.INX"}), directoryNames(dirs.db));
  }
}

// `yes abc | vellumo import U A:5`: stopped by the data limit as the rows arrive, in the memory
// of the data file and a little more (the address space is limited to 64 MiB, except under the
// sanitizers, which reserve more address space than any such limit).
TEST(ImportEndToEnd, EndlessInputStopsAtTheDataLimitInBoundedMemory) {
  RunDirectories dirs;
  const std::string err = (dirs.side / "err").string();
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit = "";
#else
  const std::string limit = "ulimit -v 65536; ";
#endif
  EXPECT_EQ(1,
            shell(dirs, "yes abc | (" + limit + vellumoLine("import U A:5") + " 2> " + err + ")"));
  EXPECT_EQ(
      "vellumo: line 1398102: the data file can hold at most 1398101 records of 6 bytes\n"
      "vellumo: 1 fault, nothing written (lines counted from 1 at the top of the input)\n",
      readFile(err));
  EXPECT_EQ(std::vector<std::string>{}, directoryNames(dirs.db));
}

// Two imports of one new name, both held at the directory's hold after reading their input
// (the test holds the directory itself): once it is given up, one writes and the other finds
// the database there and refuses, whichever comes first.
TEST(ImportEndToEnd, OfTwoImportsOfOneNewNameOnlyOneWrites) {
  RunDirectories dirs;
  writeFile(dirs.side / "x.csv", "Ann\r\nBo\r\n");
  writeFile(dirs.side / "y.csv", "Cy\r\n");
  const int held = open(dirs.db.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(0, flock(held, LOCK_EX));
  std::vector<Started> imports;
  for (const char* input : {"x", "y"})
    imports.push_back(
        start(dirs.db, dirs.side,
              shellLine("exec " + vellumoLine("import P NAME:3 < ") + (dirs.side / input).string() +
                        ".csv > " + (dirs.side / input).string() + ".out 2> " +
                        (dirs.side / input).string() + ".err")));
  // Both have read their input and wait at the hold; no deadline decides anything here.
  waitUntil([&] { return waitersFor(dirs.db) == 2; });
  ASSERT_EQ(2, waitersFor(dirs.db));
  EXPECT_EQ(std::vector<std::string>{}, directoryNames(dirs.db));
  close(held);
  const int x = finish(imports[0]).status;
  const int y = finish(imports[1]).status;
  ASSERT_EQ(1, x + y) << "exit statuses " << x << " and " << y;
  const std::string winner = x == 0 ? "x" : "y";
  const std::string loser = x == 0 ? "y" : "x";
  const std::string records = winner == "x" ? "2 records" : "1 record";
  EXPECT_EQ("fields: NAME:3\nread as utf-8, values separated by comma\na sort of " + records +
                " takes key lengths adding up to at most 990\nP: " + records + " imported\n",
            readFile(dirs.side / (winner + ".out")));
  EXPECT_EQ("vellumo: P.HDR exists: P is a database already (--replace overwrites it)\n",
            readFile(dirs.side / (loser + ".err")));
  EXPECT_EQ(fakes::blockOf(winner == "x" ? "Ann Bo  \\   " : "Cy  \\   "),
            readFile(dirs.db / "P.DTA"));
  EXPECT_EQ((std::vector<std::string>{"P.DTA", "P.HDR", "P.INX"}), directoryNames(dirs.db));
}

// Fields found from the data: what import prints, then export and an import of its output
// give the same header and data, byte for byte.
TEST(ImportEndToEnd, FieldsFoundFromTheDataComeBackThroughExport) {
  RunDirectories dirs;
  const std::string csv =
      "Name;Ville;Prix;Qt\xC3\xA9\r\n"
      "\"Dupont; Ren\xC3\xA9\";Besan\xC3\xA7on;12.5;3\r\n"
      "\xC3\x89lodie;\"Saint-\xC3\x89tienne\";0.40;12\r\n"
      "Zo\xC3\xAB;Lyon;7;\r\n"
      "\r\n";
  writeFile(dirs.side / "in.csv", csv);
  const std::string out = (dirs.side / "out").string();
  ASSERT_EQ(0, shell(dirs, vellumoLine("import CLUB --header < ") +
                               (dirs.side / "in.csv").string() + " > " + out));
  EXPECT_EQ(
      "fields: Name:12 Ville:13 Prix#:5.2 Qte#:2\n"
      "column 3 \"Prix\" is named Prix#\n"
      "column 4 \"Qt\xC3\xA9\" is named Qte#\n"
      "read as utf-8, values separated by semicolon (found in the first row)\n"
      "a sort of 3 records takes key lengths adding up to at most 990\n"
      "CLUB: 3 records imported\n",
      readFile(out));
  // Code page 437: é 0x82, ç 0x87, É 0x90, ë 0x89.
  const std::string data = std::string("Dupont; Ren\x82") + "Besan\x87on     " + "12.50" + " 3" +
                           " " + "\x90lodie      " + "Saint-\x90tienne" + " 0.40" + "12" + " " +
                           "Zo\x89         " + "Lyon         " + " 7.00" + "  " + " " + "\\" +
                           std::string(32, ' ');
  EXPECT_EQ(fakes::blockOf(data), readFile(dirs.db / "CLUB.DTA"));

  const std::string exported = (dirs.side / "exported.csv").string();
  ASSERT_EQ(0, shell(dirs, vellumoLine("export CLUB > ") + exported + " 2> /dev/null"));
  EXPECT_EQ(
      "Name,Ville,Prix#,Qte#\r\n"
      "Dupont; Ren\xC3\xA9,Besan\xC3\xA7on,12.50,3\r\n"
      "\xC3\x89lodie,Saint-\xC3\x89tienne,0.40,12\r\n"
      "Zo\xC3\xAB,Lyon,7.00,\r\n",
      readFile(exported));
  ASSERT_EQ(0, shell(dirs, vellumoLine("import COPY --header < ") + exported + " > " + out));
  EXPECT_EQ(
      "fields: Name:12 Ville:13 Prix#:5.2 Qte#:2\n"
      "read as utf-8, values separated by comma (found in the first row)\n"
      "a sort of 3 records takes key lengths adding up to at most 990\n"
      "COPY: 3 records imported\n",
      readFile(out));
  EXPECT_EQ(readFile(dirs.db / "CLUB.HDR"), readFile(dirs.db / "COPY.HDR"));
  EXPECT_EQ(readFile(dirs.db / "CLUB.DTA"), readFile(dirs.db / "COPY.DTA"));
}

// The peak resident memory in KiB of `vellumo arguments < input` run in dirs.db, read
// from /proc while it is held at its first line of output: its standard output and error are
// a pipe the test has filled, so that line waits until the test reads. Import has made its
// files by then; only their writing follows. -1 when it cannot be measured.
long peakKilobytes(const RunDirectories& dirs, const std::string& arguments,
                   const fs::path& input) {
  int out[2];
  if (pipe(out) != 0) return -1;
  fcntl(out[1], F_SETFL, O_NONBLOCK);
  const std::string filler(4096, 'x');
  while (write(out[1], filler.data(), filler.size()) > 0) {
  }
  fcntl(out[1], F_SETFL, 0);
  const Started started =
      start(dirs.db, dirs.side, shellLine("exec " + vellumoLine(arguments)), input, out[1], out[1]);
  close(out[1]);
  // Held at a write to the full pipe: /proc/PID/syscall names the write it waits in.
  const std::string proc = "/proc/" + std::to_string(started.pid) + "/";
  long peak = -1;
  for (;;) {
    std::ifstream syscall(proc + "syscall");
    std::string number;
    if (!(syscall >> number)) break;  // the process has ended without any output
    std::ifstream exe(proc + "cmdline");
    std::string command;
    std::getline(exe, command, '\0');
    if (number == std::to_string(SYS_write) && command.find("vellumo") != std::string::npos) {
      std::ifstream status(proc + "status");
      std::string line;
      while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) peak = std::stol(line.substr(6));
      break;
    }
    usleep(1000);
  }
  char drain[65536];
  while (read(out[0], drain, sizeof drain) > 0) {
  }
  close(out[0]);
  return finish(started).status == 0 ? peak : -1;
}

// An import of about 6 MiB of rows holds the data file it writes and a little more: no second
// copy of the values, whether the fields are given or found from the data. The measure is
// the peak beside that of a one-row import, so the program's own size does not count.
TEST(ImportEndToEnd, ImportHoldsTheDataFileAndALittleMore) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' shadow memory is no measure of the program's";
#endif
  RunDirectories dirs;
  std::string rows = "Name,City,Code,Amount\r\n";
  for (int r = 0; rows.size() < 6 * 1024 * 1024; ++r)
    rows += "Person number " + std::to_string(r) + ",Göteborg Nord " + std::to_string(r % 97) +
            "," + std::to_string(r % 100000) + "," + std::to_string(r % 1000) + ".25\r\n";
  writeFile(dirs.side / "big.csv", rows);
  writeFile(dirs.side / "one.csv", "Name,City,Code,Amount\r\nA,B,1,2.25\r\n");
  const struct {
    const char* what;
    const char* fields;
  } cases[] = {
      {"fields found from the data", ""},
      {"fields given", " Name:20 City:16 Code#:5 Amount#:6.2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto import = [&](const char* name, const char* input) {
      return peakKilobytes(dirs, std::string("import ") + name + c.fields + " --header --replace",
                           dirs.side / input);
    };
    const long small = import("ONE", "one.csv");
    const long big = import("BIG", "big.csv");
    ASSERT_GT(small, 0);
    ASSERT_GT(big, 0);
    const auto dataKilobytes = static_cast<long>(fs::file_size(dirs.db / "BIG.DTA") / 1024);
    EXPECT_GT(dataKilobytes, 5 * 1024);
    EXPECT_LE(big - small, dataKilobytes + dataKilobytes / 4)
        << "peak " << big << " KiB, one row " << small << " KiB, data file " << dataKilobytes
        << " KiB";
  }
}

}  // namespace
}  // namespace vellumo::e2e
