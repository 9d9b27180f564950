#pragma once
// A file opened to be served: read piece by piece, at any offset, as the engine asks for it, and
// only for as long as it stays the version that was opened. Nothing of it is held in memory
// (except the few special files that report no size).

#include <cstddef>
#include <cstdint>
#include <string>

namespace mvcef {

class ServedFile {
 public:
  enum Result {
    kNotFound,  // nothing at the path, or not a file (a folder, a device, a pipe)
    kFailed,    // a file that cannot be opened or read
    kOpened,
  };

  ServedFile() = default;
  ServedFile(const ServedFile&) = delete;
  ServedFile& operator=(const ServedFile&) = delete;
  ~ServedFile() { Close(); }

  // Opens the file at `path` (where "\" separates folders, as on Windows); a symbolic link counts
  // by its target. A special file that reports no size (as under /proc) is read whole now.
  Result Open(const std::string& path);
  void Close();

  std::uint64_t Size() const { return version_.size; }
  // The time of the file's last change, in nanoseconds since 1970.
  std::int64_t ModifiedNs() const { return version_.modifiedNs; }

  // Up to `count` bytes from `offset` on into `into`: how many (0 at the end), or -1 when the file
  // cannot be read or is no longer the version opened: written, cut or grown, deleted, or replaced
  // by another file under its name. Nothing read then passes for the version whose size and
  // validators were given.
  long long ReadAt(std::uint64_t offset, void* into, std::size_t count);

 private:
  struct Version {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t device = 0, file = 0;  // which file the name names
    bool operator==(const Version& o) const {
      return size == o.size && modifiedNs == o.modifiedNs && device == o.device && file == o.file;
    }
  };

  // The platform's part. OpenNative also takes the version it opened.
  Result OpenNative(const std::string& path);
  bool Current(Version& version) const;
  long long ReadNative(std::uint64_t offset, void* into, std::size_t count);
  void CloseNative();

  std::intptr_t handle_ = -1;
  std::string path_;  // in the platform's form
  Version version_;
  bool held_ = false;  // the bytes are in `contents_`
  std::string contents_;
};

}  // namespace mvcef
