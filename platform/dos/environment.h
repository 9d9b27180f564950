#pragma once
// The DOS environment: variables looked up by name.

#include <string>
#include <string_view>

namespace dos {

// The value of an environment variable; empty when it is not set.
std::string GetEnvironment(std::string_view name);

}  // namespace dos
