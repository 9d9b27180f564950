#pragma once
// Loading a file to serve, whole, into memory.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/desktop.h"

namespace mvcef {

// A file's bytes, held in memory with a read position.
class MemoryStream {
 public:
  void Clear();
  // Room for at least `capacity` bytes after the current size, for the caller to fill through
  // freeSpace() and then commit with Grow().
  void Reserve(std::size_t capacity);
  std::uint8_t* freeSpace() { return data_.get() + size_; }
  std::size_t freeSize() const { return capacity_ - size_; }
  void Grow(std::size_t count) { size_ += count; }
  std::size_t size() const { return size_; }
  std::size_t position() const { return position_; }
  // Copies up to `count` bytes from the position on and advances it; returns how many.
  std::size_t ReadInto(void* dest, std::size_t count);

 private:
  desktop::Buffer data_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
};

enum class LoadResult {
  kNotFound,  // nothing at the path, or not a file (a folder, a device)
  kFailed,    // a file that could not be read whole
  kLoaded,
};

// Reads a whole file of `expectedSize` bytes (as its metadata says; 0 when it reports none) into
// `stream` through `read`, which fills up to the given room and returns the bytes read, 0 at the
// end, or a negative number on failure. One byte more than the size seen is asked for, so a whole
// read of an unchanged file ends at once; a file that reports no size is read on to its end. On
// anything but kLoaded the stream is empty. For the platform files.
LoadResult ReadWhole(std::uint64_t expectedSize, MemoryStream& stream,
                     const std::function<long long(std::uint8_t* into, std::size_t room)>& read);

// Loads the file at `path` (where "\" separates folders, as on Windows) into `stream`. A symbolic
// link counts by its target. On anything but kLoaded the stream is empty.
LoadResult LoadFile(const std::string& path, MemoryStream& stream);

}  // namespace mvcef
