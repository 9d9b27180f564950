#pragma once
// The SHPCOMP program.

#include <string>

#include "platform/dos/console.h"
#include "platform/dos/disk.h"

namespace shpcomp {

// Takes the font name from the command tail (or asks for it), compiles name + ".shp" into
// name + ".chr" on `disk`. Returns the exit code; file failures throw RuntimeError.
int ShpcompMain(const std::string& commandTail, dos::Console& console, dos::Disk& disk);

}  // namespace shpcomp
