#pragma once
// FNTSIZE [font]: scales ascent and descent by B / A, in place.
// Run once from start to end with the command-line arguments after the program name. Every end,
// good or bad, gives exit code 0; an unexpected I/O failure escapes as dos::RuntimeError. All of
// the font's disk access goes through `disk`.

#include <string>
#include <vector>

#include "platform/dos/console.h"
#include "platform/dos/disk.h"

namespace adjust {

int FntsizeMain(const std::vector<std::string>& args, dos::Console& console, dos::Disk& disk);

}  // namespace adjust
