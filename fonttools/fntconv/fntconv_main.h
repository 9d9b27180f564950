#pragma once

#include <string>
#include <vector>

#include "platform/dos/console.h"

namespace fntconv {

// The FNTCONV program: FNTCONV [name [spacing]]. Converts base + ".fnt" into base + ".shp" and
// runs SHPCOMP on it. Returns the exit code; file failures throw RuntimeError.
int FntconvMain(const std::vector<std::string>& args, dos::Console& console);

// Where SHPCOMP is run from: the current folder first, then the folder of FNTCONV itself, so
// that installed tools work from any folder. Empty when there is none.
std::string FindShpcomp();

}  // namespace fntconv
