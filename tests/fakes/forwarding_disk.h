// A disk that passes every call on to another one: the base of the tests' decorators, which
// override the few calls they fail, count or trace and leave the rest to this. Every call of
// platform::Disk is forwarded, those with a default of their own too, so that a decorator
// answers as the disk under it does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace vellumo::fakes {

class ForwardingDisk : public platform::Disk {
 public:
  explicit ForwardingDisk(platform::Disk& inner) : inner_(inner) {}

  platform::DiskResult open(const std::string& name,
                            std::unique_ptr<platform::DiskFile>& file) override {
    return inner_.open(name, file);
  }
  bool exists(const std::string& name) override { return inner_.exists(name); }
  std::string nameOnDisk(const std::string& name) override { return inner_.nameOnDisk(name); }
  bool mayWrite(const std::string& name) override { return inner_.mayWrite(name); }
  platform::DiskResult createAside(const std::string& target,
                                   std::unique_ptr<platform::DiskFile>& file) override {
    return inner_.createAside(target, file);
  }
  platform::DiskResult commitAside(const std::string& target) override {
    return inner_.commitAside(target);
  }
  void discardAside(const std::string& target) override { inner_.discardAside(target); }
  platform::Replacement commitAsides(const std::vector<std::string>& targets) override {
    return inner_.commitAsides(targets);
  }
  platform::Replacement takeBackAsides() override { return inner_.takeBackAsides(); }
  platform::Replacement completeAsides() override { return inner_.completeAsides(); }
  bool stillNamed(const std::string& name, platform::DiskFile& file) override {
    return inner_.stillNamed(name, file);
  }
  platform::DiskResult identityOf(const std::string& name, platform::FileIdentity& id) override {
    return inner_.identityOf(name, id);
  }
  void lockDirectory() override { inner_.lockDirectory(); }
  void unlockDirectory() override { inner_.unlockDirectory(); }
  void removeDeadAsides(const std::string& target) override { inner_.removeDeadAsides(target); }
  void keepHoldAcrossExec() override { inner_.keepHoldAcrossExec(); }

 protected:
  platform::Disk& inner() { return inner_; }

 private:
  platform::Disk& inner_;
};

}  // namespace vellumo::fakes
