// The floor of the batch runner's job: the input and output that a run of vellumo-batch makes,
// through the same disk adapter, and nothing else. It reads CHAIN.EZ and the header once and
// the data file twice, in the adapter's 64 KiB read-ahead windows, then, holding the
// directory as the batch runner does, writes a new index and a new CHAIN.EZ the way the batch
// runner replaces them: each written aside, flushed, renamed over the old one, and the
// directory flushed. Nothing is parsed, sorted or built: the index
// written is as long as the one the batch runner writes (given as an argument) and holds
// blanks. bench/compare times it beside the batch runner; what the batch runner takes above
// it is its own work.
//
//   vellumo-floor NAME INDEXBYTES      in the database directory; NAME as in CHAIN.EZ
//
// Exit status 0, or 1 with a line on standard error when a step fails (or memory runs out),
// or 2 with the usage on standard error for a command line it does not take; no aside file
// is left either way, as with the batch runner. --help and --version answer on standard
// output and touch no file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "platform/disk.h"
#include "platform/posix_disk.h"
#include "platform/stop_signals.h"

namespace {

using vellumo::platform::DiskFile;
using vellumo::platform::DiskResult;

constexpr size_t READ_BYTES = 64 * 1024;  // what one look at the file asks for
constexpr size_t HANDOFF_BYTES = 128;     // the new CHAIN.EZ: one block

constexpr const char* USAGE =
    "usage: vellumo-floor NAME INDEXBYTES   (in the database directory)\n"
    "       vellumo-floor --help | --version\n";

constexpr const char* HELP =
    "\n"
    "The floor of vellumo-batch's job, for bench/compare: it reads CHAIN.EZ, NAME.HDR and\n"
    "NAME.DTA as the batch runner does and replaces NAME.INX and CHAIN.EZ as it does, with\n"
    "blanks (INDEXBYTES of them for the index), and parses, sorts and builds nothing. It\n"
    "leaves the database unusable: run it on a copy.\n"
    "\n"
    "Exit status:\n"
    "  0  done\n"
    "  1  a step failed (a line on standard error says which)\n"
    "  2  a command line it does not take\n";

// A failed step, reported once the disk (and with it any aside file) is gone.
struct Failed {
  std::string what;
};

[[noreturn]] void fail(const std::string& what) { throw Failed{what}; }

// Reads the whole file from its start, as often as asked, without copying it anywhere.
void readWhole(vellumo::platform::Disk& disk, const std::string& name, int times) {
  std::unique_ptr<DiskFile> file;
  if (disk.open(name, file) != DiskResult::ok) fail("opening " + name);
  for (int t = 0; t < times; ++t) {
    uint64_t at = 0;
    for (;;) {
      std::string_view bytes;
      DiskResult result = DiskResult::ok;
      if (!file->viewAt(at, READ_BYTES, bytes, result) || result != DiskResult::ok)
        fail("reading " + name);
      at += bytes.size();
      if (bytes.size() < READ_BYTES) break;
    }
  }
}

// Writes the bytes aside and has the disk put them in the target's place for good.
void replaceDurably(vellumo::platform::Disk& disk, const std::string& name,
                    const std::string& bytes) {
  std::unique_ptr<DiskFile> aside;
  if (disk.createAside(name, aside) != DiskResult::ok) fail("creating the file beside " + name);
  if (aside->writeAt(0, bytes.data(), bytes.size()) != DiskResult::ok) fail("writing " + name);
  if (disk.commitAside(name) != DiskResult::ok) fail("replacing " + name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(USAGE, stdout);
    std::fputs(HELP, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("vellumo-floor %s\n", VELLUMO_VERSION);
    return 0;
  }
  // A name never begins with '-', and the length is digits alone.
  if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '\0' ||
      std::strspn(argv[2], "0123456789") != std::strlen(argv[2])) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  const std::string name = argv[1];
  const size_t indexBytes = std::strtoul(argv[2], nullptr, 10);
  vellumo::platform::installStopSignals();
  std::string failed;
  try {
    vellumo::platform::PosixDisk disk;
    readWhole(disk, "CHAIN.EZ", 1);
    readWhole(disk, name + ".HDR", 1);
    readWhole(disk, name + ".DTA", 2);
    disk.lockDirectory();
    replaceDurably(disk, name + ".INX", std::string(indexBytes, ' '));
    replaceDurably(disk, "CHAIN.EZ", std::string(HANDOFF_BYTES, ' '));
    disk.unlockDirectory();
    return 0;
  } catch (const Failed& failure) {
    failed = failure.what;
  } catch (const std::bad_alloc&) {
    failed = "finding memory";
  }
  std::fprintf(stderr, "vellumo-floor: %s failed\n", failed.c_str());
  return 1;
}
