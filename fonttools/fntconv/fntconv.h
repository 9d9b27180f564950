#pragma once

#include <string>
#include <vector>

#include "platform/dos/console.h"
#include "platform/dos/disk.h"

namespace fntconv {

// The exit code when SHPCOMP could not be run at all (not found, not startable, or ended by a
// signal). It is none of SHPCOMP's own DOS error numbers and not FNTCONV's 1 for an empty name.
inline constexpr int kShpcompNotRun = 127;

// The FNTCONV program: FNTCONV [name [spacing]]. Converts base + ".fnt" into base + ".shp" and
// runs SHPCOMP on it; the shape text is read and written on `disk`. Returns the exit code: 0 when SHPCOMP compiled the
// shape text, 1 for an empty name at the prompt, SHPCOMP's own exit code when it failed, kShpcompNotRun when it could
// not be run (each of the last two with a line on stderr). File failures and unusable numbers
// throw RuntimeError.
int FntconvMain(const std::vector<std::string>& args, dos::Console& console, dos::Disk& disk);

// Where SHPCOMP is run from: the current folder first, then the folder of FNTCONV itself, so
// that installed tools work from any folder. Empty when there is none.
std::string FindShpcomp();

}  // namespace fntconv
