#pragma once
// A file opened for reading and writing, as DOS opens a "file of bytes": the tools open a font
// this way before they touch it, and change single bytes of it in place. Reads and writes name
// their position, so no file pointer is shared with other readers of the same file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace dos {

// Why a file could not be opened for patching.
enum class OpenFailure {
  kNotFound,        // no file of that name
  kPathNotFound,    // a folder on the way does not exist
  kAccessDenied,    // read-only, or no permission
  kNotRegularFile,  // a folder, a device, a FIFO: never patched, never replaced
  kInUse,           // another program holds it (Windows)
  kOther,
};

class PatchFile {
 public:
  // Opens an existing regular file for reading and writing; nullopt when it cannot be opened that
  // way, with the reason in `why` when given. Anything but a regular file is refused before it is
  // opened, so opening has no side effects on a device and never waits on a FIFO.
  static std::optional<PatchFile> TryOpen(const std::string& path, OpenFailure* why = nullptr);

  PatchFile(PatchFile&& other) noexcept;
  PatchFile& operator=(PatchFile&& other) noexcept;
  ~PatchFile();

  // Up to dest.size() bytes from `offset`; fewer only at the end of the file. A failing read
  // throws RuntimeError 100.
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> dest);
  // Writes all of `bytes` at `offset`; a failing write throws RuntimeError 101.
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // Makes what was written durable on disk.
  void Sync();
  // A failing close throws RuntimeError 101.
  void Close();
  const std::string& name() const { return name_; }

 private:
  PatchFile(std::intptr_t fd, std::string name) : fd_(fd), name_(std::move(name)) {}

  std::intptr_t fd_ = -1;  // a file descriptor; on Windows a file handle
  std::string name_;
};

}  // namespace dos
