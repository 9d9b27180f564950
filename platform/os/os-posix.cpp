/*
 * Reads this process's executable path and its arguments from /proc; either result is empty when
 * its entry cannot be read.
 */
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>

#include "platform/os/os.h"

namespace os {

NativeString ExecutablePath() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink adds no terminator, so the string is built from the count it returns.
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::vector<NativeString> ProcessArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> args;
  for (std::size_t start = 0; start < all.size();) {
    // A zero byte ends each argument, so "prog\0a\0\0" yields prog, a and an empty argument, which
    // is kept.
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  if (!args.empty()) args.erase(args.begin());  // the program
  return args;
}

}  // namespace os
