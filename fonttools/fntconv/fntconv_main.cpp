#include "fonttools/fntconv/fntconv_main.h"

#include "fonttools/fntconv/font_converter.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/file_io.h"
#include "platform/dos/process.h"

namespace fntconv {

namespace {

constexpr std::size_t kMaxTypedName = 255;

// The digitized fonts of the current folder, in fields of 16 columns (five to a screen line).
void ListFonts(dos::Console& console) {
  dos::DirSearch found = dos::FindFiles(".", "*.fnt");
  for (const std::string& name : found.names) {
    std::string field = "  " + name + "  ";
    if (field.size() < 16) field.insert(0, 16 - field.size(), ' ');
    console.Write(field);
  }
  if (found.error != dos::kNoMoreFiles) console.WriteLine(" Keine Dateien vorhanden ");
}

}  // namespace

std::string FindShpcomp() {
  const std::string program = dos::ProgramFileName("SHPCOMP");
  for (const std::string& candidate : {"./" + program, dos::ExecutableDir() + program}) {
    if (dos::IsRunnable(candidate)) return candidate;
  }
  return {};
}

int FntconvMain(const std::vector<std::string>& args, dos::Console& console) {
  console.ClearScreen();
  std::string name;
  if (!args.empty()) {
    name = args[0];
  } else {
    ListFonts(console);
    console.GotoXY(20, 1);
    console.Write("Dateiname: ");
    console.ReadLine(name, kMaxTypedName);
    if (name.empty()) return 1;
    console.GotoXY(20, 23);
    console.Write(std::string(59, ' '));
  }
  const int spacing = args.size() == 2 ? ParseSpacing(args[1]) : DefaultSpacing;
  const std::string base = BaseName(name);

  console.ClearScreen();
  {
    dos::TextReader input(dos::ByteReader::Open(base + ".fnt"));
    // The shape text replaces an older one only once it is complete.
    dos::ReplacingFile shapeText(base + ".shp");
    ConvertFont(input, shapeText.writer(), spacing);
    shapeText.Commit();
  }
  console.ClearScreen();
  console.Flush();

  // SHPCOMP's own messages tell how it went; its result is not examined.
  if (std::string shpcomp = FindShpcomp(); !shpcomp.empty()) dos::RunChild(shpcomp, {base});
  return 0;
}

}  // namespace fntconv
