/*
 * Copies the process's variable into a string, so unset and empty read alike.
 */
#include "platform/dos/environment.h"

#include <cstdlib>

namespace dos {

std::string GetEnvironment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value ? std::string(value) : std::string();
}

}  // namespace dos
