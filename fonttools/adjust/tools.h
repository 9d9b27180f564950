#pragma once
// The three font adjustment tools, each run once from start to end with the command-line
// arguments after the program name. Every end, good or bad, gives exit code 0; an unexpected
// I/O failure escapes as dos::RuntimeError.

#include <string>
#include <vector>

#include "platform/dos/console.h"

namespace adjust {

// FNTLINE [font]: scales the line spacing by (1 + V), rebuilding each line-feed character.
int FntlineMain(const std::vector<std::string>& args, dos::Console& console);
// FNTSPACE [font]: widens every character by V units (1 to 15).
int FntspaceMain(const std::vector<std::string>& args, dos::Console& console);
// FNTSIZE [font]: scales ascent and descent by B / A, in place.
int FntsizeMain(const std::vector<std::string>& args, dos::Console& console);

}  // namespace adjust
