#include "webhost/scheme/app_file.h"

#include <algorithm>
#include <cstring>

namespace mvcef {

void MemoryStream::Clear() {
  data_.reset();
  capacity_ = size_ = position_ = 0;
}

void MemoryStream::Reserve(std::size_t capacity) {
  if (free_size() >= capacity) return;
  auto bigger = Allocate(size_ + capacity);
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

}  // namespace mvcef
