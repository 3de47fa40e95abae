// The Disk over a directory of the file system (the current one for the module). Names are
// plain file names; an existing file is found whatever the case of its name. An aside file is
// named after its target and the process that writes it ("PEOPLE.INX.4711.tmp"), so no two
// runs ever share one; it is registered with the stop-signal handler while it exists, so a
// SIGTERM or SIGHUP removes it. The directory's lock is flock on the directory itself, which
// adds no file to it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/disk.h"

namespace vellumo::platform {

class PosixDisk : public Disk {
 public:
  explicit PosixDisk(std::string directory = ".");
  ~PosixDisk() override;

  DiskResult open(const std::string& name, std::unique_ptr<DiskFile>& file) override;
  bool exists(const std::string& name) override;
  DiskResult createAside(const std::string& target, std::unique_ptr<DiskFile>& file) override;
  DiskResult commitAside(const std::string& target) override;
  void discardAside(const std::string& target) override;
  void lockDirectory() override;
  void unlockDirectory() override;

 private:
  struct Aside {
    std::string path;
    std::string target;  // as named to createAside: a new target gets this name
    int slot;            // in the stop-signal handler's list
    int fd;              // the file as created, kept to flush it: its name is never reopened
  };

  std::string pathOf(const std::string& name) const { return directory_ + "/" + name; }
  // The name the file has on disk: `name` itself when that exists, else the first entry of the
  // directory (in byte order) that equals it ignoring case; empty when there is none.
  std::string existingName(const std::string& name) const;
  static std::string folded(const std::string& name);
  // Removes what a run killed outright left aside for `target`: its name followed by ".tmp",
  // or by a point, digits and ".tmp". Requires: the directory's lock is held.
  void removeStaleAsides(const std::string& target) const;
  void close(Aside& aside);

  std::string directory_;
  std::map<std::string, Aside> asides_;  // by the folded target name
  int lockFd_ = -1;                      // the directory, while its lock is held
};

// How a failed call is reported, by errno. `creating`: the call would have made a new file,
// so a refusal means that the file cannot be created.
DiskResult diskResultOf(int error, bool creating);

}  // namespace vellumo::platform
