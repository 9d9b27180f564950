#pragma once
// The system's own answers behind desktop.h, one per platform file.

#include <string>
#include <vector>

namespace desktop {

std::string OwnExecutableFolder();
std::vector<std::string> OwnProcessArguments();

}  // namespace desktop
