#pragma once
// Directory search with a DOS wildcard ("*" any run of characters, "?" any one character), matched
// without regard to letter case as on DOS. Entries of every kind are found (hidden files and
// folders included).

#include <string>
#include <vector>

namespace dos {

inline constexpr int kNoMoreFiles = 18;

struct DirSearch {
  std::vector<std::string> names;  // in name order
  // The DOS error that ended the search: kNoMoreFiles for a normal end, otherwise e.g. 3 when the
  // folder cannot be read.
  int error = kNoMoreFiles;
};

// Searches `folder` ("." for the current one) for names matching `pattern`.
DirSearch FindFiles(const std::string& folder, const std::string& pattern);

bool WildcardMatch(const std::string& pattern, const std::string& name);

}  // namespace dos
