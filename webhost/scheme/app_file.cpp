#include "webhost/scheme/app_file.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace mvcef {

namespace {
// The most a special file that reports no size may hold.
constexpr std::size_t kMaxHeld = std::size_t{16} << 20;
}  // namespace

ServedFile::Result ServedFile::Open(const std::string& path) {
  Close();
  if (path.empty()) return kNotFound;
  const Result opened = OpenNative(path);
  if (opened != kOpened) return opened;
  if (version_.size > 0) return kOpened;
  // No size: an empty file, or a special one whose bytes exist only as they are read.
  try {
    char piece[64 * 1024];
    for (long long n; (n = ReadNative(contents_.size(), piece, sizeof piece)) != 0;) {
      if (n < 0 || contents_.size() + static_cast<std::size_t>(n) > kMaxHeld) {
        Close();
        return kFailed;
      }
      contents_.append(piece, static_cast<std::size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    Close();
    return kFailed;
  }
  held_ = true;
  version_.size = contents_.size();
  return kOpened;
}

void ServedFile::Close() {
  if (handle_ != -1) CloseNative();
  handle_ = -1;
  path_.clear();
  version_ = {};
  held_ = false;
  contents_.clear();
}

long long ServedFile::ReadAt(std::uint64_t offset, void* into, std::size_t count) {
  if (held_) {
    if (offset >= contents_.size()) return 0;
    const std::size_t n = std::min<std::size_t>(count, contents_.size() - static_cast<std::size_t>(offset));
    std::memcpy(into, contents_.data() + offset, n);
    return static_cast<long long>(n);
  }
  if (handle_ == -1) return -1;
  if (offset >= version_.size || count == 0) return 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, version_.size - offset));
  // The version is checked once the bytes are read: a change before or during the read shows then,
  // and the bytes go unused.
  const long long n = ReadNative(offset, into, count);
  Version now;
  if (n <= 0 || !Current(now) || !(now == version_)) return -1;  // short of the size it still has: changed
  return n;
}

}  // namespace mvcef
