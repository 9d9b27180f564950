#include "webhost/scheme/app_file.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace mvcef {

void MemoryStream::Clear() {
  data_.reset();
  capacity_ = size_ = position_ = 0;
}

void MemoryStream::Reserve(std::size_t capacity) {
  if (freeSize() >= capacity) return;
  auto bigger = desktop::AllocateBuffer(size_ + capacity);
  if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
  data_ = std::move(bigger);
  capacity_ = size_ + capacity;
}

std::size_t MemoryStream::ReadInto(void* dest, std::size_t count) {
  const std::size_t n = std::min(count, size_ - position_);
  if (n > 0) std::memcpy(dest, data_.get() + position_, n);
  position_ += n;
  return n;
}

LoadResult ReadWhole(std::uint64_t expectedSize, MemoryStream& stream,
                     const std::function<long long(std::uint8_t* into, std::size_t room)>& read) {
  stream.Clear();
  try {
    const auto expected = static_cast<std::size_t>(expectedSize);
    stream.Reserve(expected + 1);
    for (;;) {
      if (stream.freeSize() == 0) stream.Reserve(std::max<std::size_t>(stream.size(), 4096));
      const long long n = read(stream.freeSpace(), stream.freeSize());
      if (n < 0) {
        stream.Clear();
        return LoadResult::kFailed;
      }
      if (n == 0) break;
      stream.Grow(static_cast<std::size_t>(n));
      // A read that falls short of the room, once the size seen is reached, is the end.
      if (expected > 0 && stream.size() >= expected && stream.freeSize() > 0) break;
    }
  } catch (const std::bad_alloc&) {
    stream.Clear();
    return LoadResult::kFailed;
  }
  return LoadResult::kLoaded;
}

}  // namespace mvcef
