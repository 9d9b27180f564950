#include "fonttools/fntconv/fntconv.h"

#include <algorithm>
#include <cstdio>

#include "fonttools/fntconv/font_converter.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/file_io.h"
#include "platform/dos/process.h"

namespace fntconv {

namespace {

constexpr std::size_t kMaxTypedName = 255;
// The prompt has row 1 to itself; the list of fonts begins below it.
constexpr int kListRow = 2;
constexpr std::size_t kFieldWidth = 16;
constexpr std::size_t kFieldsPerRow = dos::kScreenColumns / kFieldWidth;

// The digitized fonts of the current folder, from row kListRow on, each right-aligned with two
// blanks either side in a field of 16 columns, five fields to a screen row; the terminal's wrap at
// column 80 makes the rows. A longer name takes as many fields as it needs, so the columns stay
// aligned, and one that would not fit the rest of its row starts the next row. Returns the number
// of rows the list takes.
int ListFonts(dos::Console& console) {
  console.GotoXY(1, kListRow);
  dos::DirSearch found = dos::FindFiles(".", "*.fnt");
  std::size_t fields = 0;  // written so far, blank ones included
  auto fillRow = [&] {
    const std::size_t left = (kFieldsPerRow - fields % kFieldsPerRow) % kFieldsPerRow;
    console.Write(std::string(left * kFieldWidth, ' '));
    fields += left;
  };
  for (const std::string& name : found.names) {
    std::string text = "  " + name + "  ";
    const std::size_t width = (text.size() + kFieldWidth - 1) / kFieldWidth;
    if (fields % kFieldsPerRow + width > kFieldsPerRow) fillRow();
    text.insert(0, width * kFieldWidth - text.size(), ' ');
    console.Write(text);
    fields += width;
  }
  int rows = static_cast<int>((fields + kFieldsPerRow - 1) / kFieldsPerRow);
  if (found.error != dos::kNoMoreFiles) {
    fillRow();  // the message on a row of its own
    console.WriteLine(" Keine Dateien vorhanden ");
    ++rows;
  }
  return rows;
}

// Why SHPCOMP did not compile the shape text: one line on stderr, after what the console showed.
int ShpcompFailed(const std::string& what, const std::string& base, int exitCode) {
  std::fprintf(stderr, "FNTCONV: %s; %s.shp is not compiled\n", what.c_str(), base.c_str());
  std::fflush(stderr);
  return exitCode;
}

}  // namespace

std::string FindShpcomp() {
  const std::string program = dos::ProgramFileName("SHPCOMP");
  for (const std::string& candidate : {"./" + program, dos::ExecutableDir() + program}) {
    if (dos::IsRunnable(candidate)) return candidate;
  }
  return {};
}

namespace {

const char* const kHelp =
    "usage: FNTCONV [NAME [SPACING]]\n"
    "\n"
    "FNTCONV converts the digitized user font NAME.fnt into the shape text NAME.shp, then runs SHPCOMP\n"
    "on it (from the current folder, or beside FNTCONV), which writes the vector font NAME.chr. SPACING\n"
    "is added to each character's width (default 6). Without NAME it lists the .fnt files here and asks\n"
    "for one (\"Dateiname: \"); an empty name or the end of the input ends it.\n"
    "\n"
    "Exit codes:\n"
    "   0  the font was written\n"
    "   1  no name was given at the prompt\n"
    "   2, 3, 5, 100, 101, 106  a run-time error (NAME.fnt not found, path not found, access denied, read\n"
    "     error, write error, a number that is not one), said as \"Runtime error N: ...\"\n"
    "   SHPCOMP's own exit code when it failed; 127 when it could not be run\n";

}  // namespace

int FntconvMain(const std::vector<std::string>& args, dos::Console& console, dos::Disk& disk) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "/?")) {
    console.Write(kHelp);
    return 0;
  }
  console.ClearScreen();
  std::string name;
  if (!args.empty()) {
    name = args[0];
  } else {
    const int listRows = ListFonts(console);
    console.GotoXY(20, 1);
    console.Write("Dateiname: ");
    console.ReadLine(name, kMaxTypedName);
    if (name.empty()) {
      // The shell's prompt comes on the row after the list, not over it; after a list that
      // reaches the bottom row, on a new row scrolled in below it.
      const int below = kListRow + listRows;
      console.GotoXY(1, std::min(below, dos::kScreenRows));
      if (below > dos::kScreenRows) console.Write("\n");
      return 1;
    }
    console.GotoXY(20, 23);
    console.Write(std::string(59, ' '));
  }
  const int spacing = args.size() == 2 ? ParseSpacing(args[1]) : DefaultSpacing;
  const std::string base = BaseName(name);

  console.ClearScreen();
  {
    dos::TextReader input(disk.OpenForReading(base + ".fnt"));
    // The shape text replaces an older one only once it is complete.
    const std::unique_ptr<dos::TempFile> shapeText = disk.CreateTemp(base + ".shp", {});
    ConvertFont(input, shapeText->writer(), spacing);
    shapeText->Replace();
  }
  console.ClearScreen();
  console.Flush();

  // SHPCOMP's own messages tell what went wrong inside it; FNTCONV's exit code tells that it did.
  const std::string shpcomp = FindShpcomp();
  if (shpcomp.empty()) {
    return ShpcompFailed("SHPCOMP not found (in the current folder or beside FNTCONV)", base, kShpcompNotRun);
  }
  const dos::ChildEnd end = dos::RunChild(shpcomp, {base});
  if (end.exitCode == 0) return 0;
  if (end.exitCode) {
    return ShpcompFailed("SHPCOMP ended with exit code " + std::to_string(*end.exitCode), base, *end.exitCode);
  }
  if (end.signal != 0) {
    return ShpcompFailed("SHPCOMP was ended by signal " + std::to_string(end.signal) + " (" + shpcomp + ")", base,
                         kShpcompNotRun);
  }
  return ShpcompFailed("SHPCOMP could not be started (" + shpcomp + ")", base, kShpcompNotRun);
}

}  // namespace fntconv
