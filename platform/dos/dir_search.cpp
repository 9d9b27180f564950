/*
 * Lists the names in a folder that match a wildcard pattern, ignoring ASCII case and sorting them
 * because a directory is read in no fixed order; no match is an empty list, not an error.
 */
#include "platform/dos/dir_search.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/dos/file_io.h"
#include "platform/dos/runtime_error.h"
#include "platform/os/os.h"

namespace dos {

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  // Iterative match with backtracking to the last "*".
  std::size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
  auto same = [](char a, char b) { return os::AsciiLower(a) == os::AsciiLower(b); };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      // The last star takes one more character and matching resumes after it. "*.SHP" on "a.b.shp"
      // first fails at the "b", then succeeds with the star holding "a.b".
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

DirSearch FindFiles(const std::string& folder, const std::string& pattern) {
  DirSearch result;
  std::error_code ec;
  std::filesystem::directory_iterator it(NativePath(folder), ec), end;
  if (ec) {
    result.error = ErrorFromErrno(ec.value(), true);
    return result;
  }
  for (; it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (WildcardMatch(pattern, name)) result.names.push_back(std::move(name));
  }
  // A failed step turns the iterator into the end, so the loop stops and the names found so far
  // stay beside the error.
  if (ec) result.error = kReadError;
  std::sort(result.names.begin(), result.names.end());
  return result;
}

}  // namespace dos
