#include "fonttools/shpcomp/shpcomp.h"

#include "fonttools/shpcomp/shape_compiler.h"
#include "platform/dos/command_line.h"

namespace shpcomp {

namespace {

const char* const kHelp =
    "usage: SHPCOMP [NAME]\n"
    "\n"
    "SHPCOMP compiles the shape text NAME.shp into the vector font NAME.chr. Without NAME it asks for it\n"
    "(\"Eingabe Zeichensatzname : \"). It says each line it cannot use (\"line ignored\", \"error, ...\") and\n"
    "goes on. The font is written beside its final name and replaces an older one only once complete.\n"
    "A font named like an option is reached as ./--help.\n"
    "\n"
    "Exit codes:\n"
    "   0  the font was written\n"
    "   1  the input ended at the prompt (Ctrl-D): nothing was touched\n"
    "   2, 3, 5, 100, 101  a run-time error (NAME.shp not found, path not found, access denied, read\n"
    "     error, write error), said as \"Runtime error N: ...\"; an older font stays as it was\n";

}  // namespace

int ShpcompMain(const std::string& commandTail, dos::Console& console, dos::Disk& disk) {
  std::string name = dos::TrimLeadingBlanks(commandTail);
  if (name == "--help" || name == "-h" || name == "/?") {
    console.Write(kHelp);
    return 0;
  }
  if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);  // as a typed name would be

  console.Write("Eingabe Zeichensatzname : ");
  if (name.empty()) {
    // The end of the input (Ctrl-D) at the prompt ends the run, with nothing touched.
    if (!console.ReadLine(name, kMaxNameLength) && name.empty()) return 1;
  } else {
    console.WriteLine(name);
  }

  // The input is opened first: a missing shape text leaves any existing font alone.
  dos::TextReader input(disk.OpenForReading(name + ".shp"));
  // The font is written beside its final name and replaces an older one only when complete.
  const std::unique_ptr<dos::TempFile> font = disk.CreateTemp(name + ".chr", {});
  chr::WriteSignature(font->writer());
  ShapeCompiler(input, font->writer(), console).Run();
  font->Replace();
  console.Flush();
  return 0;
}

}  // namespace shpcomp
