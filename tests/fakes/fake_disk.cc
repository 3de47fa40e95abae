/*
 * Keeps a directory in memory as a map from names to bytes and finds files in it without regard to
 * case. New contents go through createAside() into an entry of their own and replace the target on
 * commit. A commit of several targets can be cut short; cut_ then holds how far it came and the
 * old bytes, so that it can be taken back or completed. A version per name, raised with each
 * replacement, tells an open file from its successor. Events, counters and changes made without
 * the directory lock are recorded for tests to check.
 */
#include "fakes/fake_disk.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <utility>

namespace vellumo::fakes {

using platform::DiskResult;

static std::string existingName(const std::map<std::string, std::string>& files,
                                const std::string& name);
platform::FileIdentity identityOf(const std::string& name, int version, const std::string& bytes);

namespace {

bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// A file of the fake disk: reads and writes go straight to the map entry, found again by
// name each time so a remove or rename while it is open behaves like an unlinked file.
class FakeFile : public platform::DiskFile {
 public:
  // name_ is declared before version_ and so is set first, which versionOf(name_) relies on. The
  // version stays that of the open; stillNamed() compares it later.
  FakeFile(FakeDisk& disk, std::string name, bool writable)
      : disk_(disk), name_(std::move(name)), writable_(writable), version_(disk.versionOf(name_)) {}

  // The name it was opened by, and how often that had been replaced then.
  const std::string& name() const { return name_; }
  int version() const { return version_; }

  DiskResult readAt(uint64_t offset, char* buffer, size_t n, size_t& got) override {
    got = 0;
    disk_.readNames.push_back(name_);
    if (auto r = disk_.countRead(); r != DiskResult::ok) return r;
    const std::string& bytes = data();
    // A read at or past the end is ok with got 0, and one across it is cut: of 10 bytes, 4 asked
    // for at offset 8 give 2.
    if (offset < bytes.size()) {
      got = std::min<uint64_t>(n, bytes.size() - offset);
      std::copy_n(bytes.data() + offset, got, buffer);
    }
    return DiskResult::ok;
  }

  DiskResult writeAt(uint64_t offset, const char* data, size_t n) override {
    if (!writable_) return DiskResult::ioError;
    if (auto r = disk_.countWrite(); r != DiskResult::ok) return r;
    std::string& bytes = this->data();
    // A write past the end fills the gap with zero bytes: 2 bytes at offset 5 of a 3-byte file
    // make it 7 long.
    if (bytes.size() < offset + n) bytes.resize(offset + n, '\0');
    std::copy_n(data, n, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return DiskResult::ok;
  }

  DiskResult size(uint64_t& bytes) override {
    bytes = data().size();
    return DiskResult::ok;
  }

  bool mapWhole(std::string_view& bytes, bool) override {
    if (!disk_.maps || mapped_) return false;
    // A copy, so the view keeps these bytes when afterMap or a later write changes the entry. A
    // file is mapped once; a second call is refused.
    mapped_ = data();
    bytes = *mapped_;
    if (disk_.afterMap) disk_.afterMap();
    return true;
  }

  DiskResult identity(platform::FileIdentity& id) override {
    id = identityOf(name_, version_, data());
    return DiskResult::ok;
  }

 private:
  std::string& data() {
    auto it = disk_.files.find(name_);
    // With its entry gone, the file works on a buffer of its own, empty at first, so writes do not
    // bring the name back.
    if (it == disk_.files.end()) return orphan_;
    return it->second;
  }

  FakeDisk& disk_;
  std::string name_;
  bool writable_;
  int version_;
  std::string orphan_;
  std::optional<std::string> mapped_;  // the bytes as mapped
};

std::string foldedName(const std::string& name) {
  std::string f = name;
  for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return f;
}

}  // namespace

// A file of the fake is its name and how often that was replaced; its times move on with
// every change of its bytes, as a real file's do with every write.
platform::FileIdentity identityOf(const std::string& name, int version, const std::string& bytes) {
  const size_t contents = std::hash<std::string>{}(bytes);
  return {1, std::hash<std::string>{}(foldedName(name)) * 31 + static_cast<size_t>(version),
          bytes.size(), static_cast<int64_t>(contents), static_cast<int64_t>(contents ^ 1)};
}

int FakeDisk::versionOf(const std::string& name) const {
  const auto it = versions_.find(foldedName(name));
  return it == versions_.end() ? 0 : it->second;
}

void FakeDisk::replace(const std::string& name, const std::string& bytes) {
  const std::string real = existingName(files, name);
  files[real] = bytes;
  ++versions_[foldedName(real)];
}

void FakeDisk::failWriteNumber(int n, DiskResult result) {
  // Counted from now: after 3 writes, n = 1 marks write 4. countWrite() compares with >=, so every
  // later write fails too.
  failWriteAt_ = writes + n;
  failWriteResult_ = result;
}

void FakeDisk::failReadNumber(int n, DiskResult result) {
  failReadAt_ = reads + n;
  failReadResult_ = result;
}

void FakeDisk::failCommitNumber(int n, DiskResult result) {
  failCommitAt_ = commits + n;
  failCommitResult_ = result;
}

// Applies to one commit of several targets; a single target goes through commitAside(), which
// raises `commits` but ignores the cut. `renamed` must not exceed the number of targets.
void FakeDisk::cutCommitShort(int n, int renamed, DiskResult result) {
  cutCommitAt_ = commits + n;
  cutAfter_ = renamed;
  cutResult_ = result;
}

DiskResult FakeDisk::countWrite() {
  ++writes;
  if (failWriteAt_ && writes >= *failWriteAt_) return failWriteResult_;
  return DiskResult::ok;
}

DiskResult FakeDisk::countRead() {
  ++reads;
  if (failReadAt_ && reads >= *failReadAt_) return failReadResult_;
  return DiskResult::ok;
}

void FakeDisk::change(const std::string& event) {
  events.push_back(event);
  // Recorded rather than refused, so the change still goes ahead and a test can find the breach
  // afterwards.
  if (!locked) holdBreaches.push_back(event + " while not held");
}

std::string* FakeDisk::find(const std::string& name) {
  for (auto& [n, bytes] : files)
    if (sameName(n, name)) return &bytes;
  return nullptr;
}

std::optional<std::string> FakeDisk::contents(const std::string& name) const {
  for (const auto& [n, bytes] : files)
    if (sameName(n, name)) return bytes;
  return std::nullopt;
}

std::vector<std::string> FakeDisk::asideFiles() const {
  std::vector<std::string> names;
  for (const auto& [n, bytes] : files)
    if (n.size() > 4 && n.ends_with(".tmp")) names.push_back(n);
  return names;
}

// Map keys are case-sensitive, so storing under the spelling found here keeps Readme.txt and
// README.TXT from becoming two entries. A name not found comes back as given.
static std::string existingName(const std::map<std::string, std::string>& files,
                                const std::string& name) {
  for (const auto& [n, bytes] : files)
    if (sameName(n, name)) return n;
  return name;
}

DiskResult FakeDisk::open(const std::string& name, std::unique_ptr<platform::DiskFile>& file) {
  if (!find(name)) return DiskResult::notFound;
  file = std::make_unique<FakeFile>(*this, existingName(files, name), false);
  return DiskResult::ok;
}

std::string FakeDisk::nameOnDisk(const std::string& name) {
  return find(name) != nullptr ? existingName(files, name) : std::string();
}

bool FakeDisk::mayWrite(const std::string& name) { return readOnly.count(name) == 0; }

bool FakeDisk::exists(const std::string& name) {
  events.push_back("exists " + name);
  return find(name) != nullptr;
}

DiskResult FakeDisk::createAside(const std::string& target,
                                 std::unique_ptr<platform::DiskFile>& file) {
  change("createAside " + target);
  if (refuseCreate) return DiskResult::cannotCreate;
  // The aside is named after the stored spelling, which the commit works out the same way. clear()
  // empties an entry left over from before.
  const std::string aside = asideName(existingName(files, target));
  files[aside].clear();
  created.push_back(aside);
  file = std::make_unique<FakeFile>(*this, aside, true);
  return DiskResult::ok;
}

DiskResult FakeDisk::commitAside(const std::string& target) {
  ++commits;
  change("commitAside " + target);
  if (failCommitAt_ && commits >= *failCommitAt_) return failCommitResult_;
  const std::string name = existingName(files, target);
  auto it = files.find(asideName(name));
  if (it == files.end()) return DiskResult::ioError;
  std::string bytes = std::move(it->second);
  files.erase(it);
  files[name] = std::move(bytes);
  ++versions_[foldedName(name)];
  return DiskResult::ok;
}

platform::Replacement FakeDisk::commitAsides(const std::vector<std::string>& targets) {
  if (targets.size() == 1) {
    const DiskResult result = commitAside(targets.front());
    if (result != DiskResult::ok) return {result, {}};
    return {DiskResult::ok, targets};
  }
  ++commits;
  std::string event = "commitAsides";
  for (const std::string& target : targets) event += " " + target;
  change(event);
  if (failCommitAt_ && commits >= *failCommitAt_) return {failCommitResult_, {}};
  // All asides are checked before the first rename, so a missing one leaves every target
  // untouched.
  for (const std::string& target : targets)
    if (files.find(asideName(existingName(files, target))) == files.end())
      return {DiskResult::ioError, {}};
  cut_ = Cut{targets, 0, {}};
  const bool cutShort = cutCommitAt_ && commits == *cutCommitAt_;
  const size_t renaming = cutShort ? static_cast<size_t>(cutAfter_) : targets.size();
  for (; cut_->renamed < renaming; ++cut_->renamed) renameAside(targets[cut_->renamed]);
  if (cutShort) {
    const std::vector<std::string> renamed = renamedTargets();
    // With nothing renamed there is nothing to take back, so the cut is forgotten; the asides
    // stay.
    if (renamed.empty()) cut_.reset();
    return {cutResult_, renamed};
  }
  cut_.reset();
  // A failure here still lists all targets, as the renames have happened.
  return {flushAfterRenames, targets};
}

void FakeDisk::renameAside(const std::string& target) {
  const std::string name = existingName(files, target);
  auto it = files.find(asideName(name));
  const auto old = files.find(name);
  // Saved before the overwrite for takeBackAsides(); nullopt marks a target that did not exist.
  cut_->old.push_back(old == files.end() ? std::nullopt : std::optional(old->second));
  std::string bytes = std::move(it->second);
  files.erase(it);
  files[name] = std::move(bytes);
  ++versions_[foldedName(name)];
}

std::vector<std::string> FakeDisk::renamedTargets() const {
  return std::vector<std::string>(
      cut_->targets.begin(), cut_->targets.begin() + static_cast<std::ptrdiff_t>(cut_->renamed));
}

platform::Replacement FakeDisk::takeBackAsides() {
  change("takeBackAsides");
  if (!cut_ || leftForNextLock_) return {DiskResult::ioError, {}};
  if (takeBackResult != DiskResult::ok) return {takeBackResult, renamedTargets()};
  // Undone from the last rename backwards, in step with pop_back on `old`: of 3 targets with 2
  // renamed, index 1 goes first, then 0. The new bytes return to their asides.
  for (; cut_->renamed > 0; --cut_->renamed) {
    const std::string name = existingName(files, cut_->targets[cut_->renamed - 1]);
    files[asideName(name)] = std::move(files[name]);
    if (const std::optional<std::string>& old = cut_->old[cut_->renamed - 1])
      files[name] = *old;
    else
      files.erase(name);
    cut_->old.pop_back();
    // Raised again, not lowered: a file opened before the commit does not count as still named.
    ++versions_[foldedName(name)];
  }
  cut_.reset();
  return {};
}

platform::Replacement FakeDisk::completeAsides() {
  change("completeAsides");
  if (!cut_ || leftForNextLock_) return {DiskResult::ioError, {}};
  if (completeResult != DiskResult::ok) {
    // From here lockDirectory() finishes the renames, and until then taking back and completing
    // are refused.
    leftForNextLock_ = true;
    return {completeResult, renamedTargets()};
  }
  for (; cut_->renamed < cut_->targets.size(); ++cut_->renamed)
    renameAside(cut_->targets[cut_->renamed]);
  cut_.reset();
  return {};
}

// The same name is not enough: the version must match too, so a file replaced since it was opened
// is reported as no longer named.
bool FakeDisk::stillNamed(const std::string& name, platform::DiskFile& file) {
  const auto* fake = dynamic_cast<const FakeFile*>(&file);
  return fake != nullptr && find(name) != nullptr && sameName(fake->name(), name) &&
         fake->version() == versionOf(name);
}

DiskResult FakeDisk::identityOf(const std::string& name, platform::FileIdentity& id) {
  const std::string* bytes = find(name);
  if (bytes == nullptr) return DiskResult::notFound;
  const std::string real = existingName(files, name);
  id = fakes::identityOf(real, versionOf(real), *bytes);
  return DiskResult::ok;
}

// Records the event and removes nothing.
void FakeDisk::removeDeadAsides(const std::string& target) { change("removeDeadAsides " + target); }

void FakeDisk::keepHoldAcrossExec() { events.push_back("keepHoldAcrossExec"); }

void FakeDisk::discardAside(const std::string& target) {
  change("discardAside " + target);
  // Asides of a cut commit are kept, since completing it needs them.
  if (cut_)
    for (const std::string& cutTarget : cut_->targets)
      if (sameName(cutTarget, target)) return;
  files.erase(asideName(existingName(files, target)));
}

void FakeDisk::lockDirectory() {
  // The hook runs before the lock is taken, so a test can change the disk at that moment as
  // another process would. Locks are counted while a hook is set.
  if (beforeLock) beforeLock(++locks_);
  events.push_back("lock");
  locked = true;
  // Plays the next holder of the lock finishing the commit; the renames stay pending while
  // completeResult is a failure.
  if (leftForNextLock_ && completeResult == DiskResult::ok) {
    for (; cut_->renamed < cut_->targets.size(); ++cut_->renamed)
      renameAside(cut_->targets[cut_->renamed]);
    cut_.reset();
    leftForNextLock_ = false;
  }
}

void FakeDisk::unlockDirectory() {
  events.push_back("unlock");
  // While a commit is left to the next lock its asides may stay; otherwise each one is a breach.
  if (!leftForNextLock_)
    for (const std::string& aside : asideFiles())
      holdBreaches.push_back("unlock with " + aside + " aside");
  locked = false;
}

}  // namespace vellumo::fakes
