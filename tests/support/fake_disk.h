#pragma once
// A disk in memory for the font tools, with switches that make each step fail the way
// a real disk can: a name that cannot be opened, a temporary name another run holds or that is a
// folder, a disk that fills up, a flush or a rename that fails. It keeps the real disk's rules, so
// a tool that breaks them fails here too: a temporary file is held by one run at a time, a file is
// not replaced while it is open (as on Windows), and what a run did not replace is gone after it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/disk.h"

namespace testing_support {

class FakeDisk : public dos::Disk {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // The regular files, by the name they are opened with.
  std::map<std::string, Bytes> files;
  // Symbolic links: name -> what they point to (followed on open and by ResolveLinks).
  std::map<std::string, std::string> links;
  // Names that cannot be opened, and why (no permission, held by another program, ...).
  std::map<std::string, dos::OpenFailure> unopenable;
  // Names that are no regular file (a folder, a device): refused on open, and as a temporary name.
  std::set<std::string> notFiles;

  // Bytes the disk takes before it is full: a write beyond fails with RuntimeError 101.
  std::optional<std::size_t> freeBytes;
  // The flush before a replace fails with RuntimeError 101.
  bool flushFails = false;
  // The rename that puts a temporary file in its target's place fails (RuntimeError 5).
  bool replaceFails = false;

  dos::ByteReader OpenForReading(const std::string& path) override;
  std::unique_ptr<dos::DiskFile> Open(const std::string& path, dos::OpenFailure& why) override;
  std::unique_ptr<dos::TempFile> CreateTemp(const std::string& target, const std::string& tempName) override;
  std::string ResolveLinks(const std::string& path) override;
  bool SameFile(const std::string& a, const std::string& b) override { return ResolveLinks(a) == ResolveLinks(b); }

  bool Exists(const std::string& name) const { return files.contains(name); }
  // Files open now (a tool that ended must have closed them all).
  int openFiles() const { return openFiles_; }

 private:
  class File;
  class Temp;
  // Takes `bytes` of the free space for the file `name`; throws RuntimeError 101 when the disk is full.
  void Take(std::size_t bytes, const std::string& name);
  std::map<std::string, int> openCount_;  // by the name a link leads to
  std::set<std::string> held_;            // temporary names a run holds
  int openFiles_ = 0;
};

}  // namespace testing_support
