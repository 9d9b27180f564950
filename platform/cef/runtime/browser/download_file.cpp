#include "platform/cef/runtime/browser/download_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace cefrt {

std::string SafeDownloadName(const std::string& suggested) {
  // The last part after any folder separator, either kind.
  const size_t slash = suggested.find_last_of("/\\");
  std::string name = slash == std::string::npos ? suggested : suggested.substr(slash + 1);
  std::string kept;
  for (unsigned char c : name)
    if (c >= 0x20 && c != 0x7f) kept += static_cast<char>(c);
  kept.erase(0, kept.find_first_not_of(". "));
  while (!kept.empty() && (kept.back() == '.' || kept.back() == ' ')) kept.pop_back();
  constexpr size_t kMaxName = 200;
  if (kept.size() > kMaxName) {
    size_t end = kMaxName;
    while (end > 0 && (static_cast<unsigned char>(kept[end]) & 0xC0) == 0x80) --end;  // not inside a character
    kept.resize(end);
  }
  return kept.empty() ? "download" : kept;
}

bool MakeDownloadTemp(const std::string& target, std::string& temp) {
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos) {
    errno = EINVAL;
    return false;
  }
  // A dotted name of its own in the target's folder: the rename into place stays on one disk.
  std::string pattern = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".XXXXXX.part";
  const int fd = mkostemps(pattern.data(), 5, O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  temp = pattern;
  return true;
}

bool MoveDownloadIntoPlace(const std::string& temp, const std::string& target) {
  const int fd = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = fsync(fd) == 0;
  const int saved = errno;
  close(fd);
  if (!flushed) {
    errno = saved;
    return false;
  }
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: a hard link fails the same way when the name is
  // taken.
  if (link(temp.c_str(), target.c_str()) != 0) return false;
  unlink(temp.c_str());
  return true;
}

}  // namespace cefrt
