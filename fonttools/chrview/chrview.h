#pragma once

#include <string>
#include <vector>

#include "platform/dos/disk.h"

namespace chrview {

// CHRVIEW font.chr [-o out.svg] [--text "some text"] | --help. Writes the SVG to the file or to
// standard output and problems to standard error. Exit code 0 when the font was read whole
// (problems inside characters, a character stopped at the cap on its pen commands included, are
// listed and drawn around), 1 when it is not a font or is cut off (whatever could be read is still
// drawn), 2 for a wrong command line. I/O failures throw dos::RuntimeError. Files are read and
// written on `disk`.
int ChrviewMain(const std::vector<std::string>& args, dos::Disk& disk);

extern const char* const kHelp;

}  // namespace chrview
