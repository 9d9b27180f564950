#include "fonttools/shpcomp/shpcomp.h"

#include "fonttools/shpcomp/shape_compiler.h"
#include "platform/dos/command_line.h"

namespace shpcomp {

int ShpcompMain(const std::string& commandTail, dos::Console& console, dos::Disk& disk) {
  std::string name = dos::TrimLeadingBlanks(commandTail);
  if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);  // as a typed name would be

  console.Write("Eingabe Zeichensatzname : ");
  if (name.empty()) {
    console.ReadLine(name, kMaxNameLength);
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
