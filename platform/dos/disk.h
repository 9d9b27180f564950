#pragma once
// The disk as every font tool sees it: open a file for reading, or for reading and writing; create
// the temporary file that is to take a file's place, write and flush it, put it in the file's place
// or remove it. The real disk (RealDisk) does this with PatchFile, ByteReader and ReplacingFile,
// whose guarantees it keeps; a test gives the tools a disk of its own to make any of these steps
// fail.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/dos/file_io.h"
#include "platform/dos/patch_file.h"

namespace dos {

// An existing regular file open for reading and writing: read from its start in file order, and
// read or written at named positions (which do not move the reader).
class DiskFile {
 public:
  virtual ~DiskFile() = default;
  virtual ByteReader& reader() = 0;
  // Up to dest.size() bytes from `offset`; fewer only at the end. A failing read throws
  // RuntimeError 100.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> dest) = 0;
  // Writes all of `bytes` at `offset`; a failing write throws RuntimeError 101.
  virtual void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  // Makes what was written durable.
  virtual void Sync() = 0;
  // Closes the file (reader included); a failing close throws RuntimeError 101.
  virtual void Close() = 0;
};

// A file written under a temporary name, held by this run, to take its target's place.
class TempFile {
 public:
  // Removes the file unless it took the target's place.
  virtual ~TempFile() = default;
  // Where the data goes; a failing write or flush throws RuntimeError 101.
  virtual ByteWriter& writer() = 0;
  // Makes the data durable and puts the file in the target's place in one step; until then the
  // target is untouched. A failure throws RuntimeError, and the target stays as it was.
  virtual void Replace() = 0;
  // Removes the file now.
  virtual void Remove() = 0;
};

class Disk {
 public:
  virtual ~Disk() = default;
  // Opens a file for reading, as ByteReader::Open does: throws RuntimeError 2, 3 or 5 naming
  // `path` when it cannot.
  virtual ByteReader OpenForReading(const std::string& path) = 0;
  // Opens an existing regular file for reading and writing; null when it cannot, with the reason
  // in `why`. Anything but a regular file is refused without being opened.
  virtual std::unique_ptr<DiskFile> Open(const std::string& path, OpenFailure& why) = 0;
  // Creates (or takes over, when no run holds it) the file `tempName` that is to replace
  // `target`, and holds it for this run; an empty `tempName` is the target's name + ".tmp". Throws RuntimeError naming
  // `tempName`, having touched nothing: kSharingViolation when another run holds it, kAccessDenied when the name is no
  // regular file (a folder, a link) or is the target itself.
  virtual std::unique_ptr<TempFile> CreateTemp(const std::string& target, const std::string& tempName) = 0;
  // The path a replace of `path` renames onto: with its symbolic links followed (see
  // dos::ResolveLinks); `path` in the caller's own spelling when it is no link.
  virtual std::string ResolveLinks(const std::string& path) = 0;
  // True when both names lead to one file: the same name, links to it, another spelling of it.
  virtual bool SameFile(const std::string& a, const std::string& b) = 0;
};

// The machine's own disk.
Disk& RealDisk();

}  // namespace dos
