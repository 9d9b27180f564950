#pragma once
// FNTSPACE [font]: widens every character by V units (1 to 15).
// Run once from start to end with the command-line arguments after the program name. Every end,
// good or bad, gives exit code 0; an unexpected I/O failure escapes as dos::RuntimeError. All of
// the font's disk access goes through `disk`.

#include <string>
#include <vector>

#include "platform/dos/console.h"
#include "platform/dos/disk.h"

namespace adjust {

int FntspaceMain(const std::vector<std::string>& args, dos::Console& console, dos::Disk& disk);

}  // namespace adjust
