// FNTCONV run as a user runs it: the real program in a folder of its own, SHPCOMP started after it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/program_runner.h"
#ifndef _WIN32
#include "tests/support/pty_runner.h"
#include "tests/support/virtual_screen.h"
#endif
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ProgramResult;
using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::Run;
using testing_support::TempDir;
using testing_support::WriteText;

const std::string kFont =
    "FIELD    -1.0 0 5.0 0\n"
    "UNUSED   0 0 0 0\n"
    "UNUSED   0 0 0 0\n"
    "ORIGIN   0 0 0 0\n"
    "ORIGIN   0 0 0 0\n"
    "A        0.0 0.0 0.2 1.0\n"
    "A        0.2 1.0 0.4 0.0\n";

const std::string kShapeText =
    "User Defined Character Font\n\n*0,4,User Font\n100,27,0,0\n*10,0,lf\n2,9,(0,-127),(0,-6),(0,0),0\n"
    "*32,0,space\n2,8,(63,0),0\n"
    "*65,0,A       \n2,8,(0,0),\n1,9,(10,50),(10,-50),(0,0),\n2,8,(8,0),0\n";

ProgramResult Fntconv(const TempDir& dir, std::vector<std::string> args, std::string input = "") {
  return Run({.program = "FNTCONV", .args = std::move(args), .input = std::move(input), .workDir = dir.path()});
}

TEST(FntconvProgram, ConvertsAndCompilesWithTheInstalledShpcomp) {
  TempDir dir;
  WriteText(dir / "MY.fnt", kFont);
  ProgramResult r = Fntconv(dir, {"MY", "8"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadText(dir / "MY.shp"), kShapeText);
  // SHPCOMP, found beside FNTCONV, compiled it.
  EXPECT_NE(r.out.find("Eingabe Zeichensatzname : MY\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" 65  U1DnU1E          2800\n"), std::string::npos) << r.out;
  auto font = ReadBytes(dir / "MY.chr");
  EXPECT_EQ(std::string(font.begin(), font.begin() + 17), "Zorvane font file");
}

#ifndef _WIN32
TEST(FntconvProgram, ShpcompInTheCurrentFolderComesFirstAndItsFailureIsReported) {
  // The shape text is written either way; only a SHPCOMP that compiled it ends FNTCONV with 0.
  struct Case {
    const char* what;
    std::string shpcomp;
    int exitCode;
    std::string err;
  } cases[] = {
      {"succeeds", "#!/bin/sh\necho \"$#:$1\" > ran.txt\n", 0, ""},
      {"fails", "#!/bin/sh\necho \"$#:$1\" > ran.txt\nexit 3\n", 3,
       "FNTCONV: SHPCOMP ended with exit code 3; MY.shp is not compiled\n"},
      {"is killed", "#!/bin/sh\necho \"$#:$1\" > ran.txt\nkill -KILL $$\n", 127,
       "FNTCONV: SHPCOMP was ended by signal 9 (./SHPCOMP); MY.shp is not compiled\n"},
      {"is no program", "neither a script nor an executable\n", 127,
       "FNTCONV: SHPCOMP could not be started (./SHPCOMP); MY.shp is not compiled\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteText(dir / "MY.fnt", kFont);
    WriteText(dir / "SHPCOMP", c.shpcomp);
    chmod((dir / "SHPCOMP").c_str(), 0755);
    ProgramResult r = Fntconv(dir, {"MY.FNT"});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    if (c.shpcomp[0] == '#') {
      EXPECT_EQ(ReadText(dir / "ran.txt"), "1:MY\n") << c.what;
    }
    EXPECT_EQ(ReadText(dir / "MY.shp").substr(0, 27), "User Defined Character Font") << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir / "MY.chr")) << c.what;
  }
}
#else
TEST(FntconvProgram, ShpcompExeInTheCurrentFolderIsFound) {
  // FNTCONV.exe alone in a folder of its own: only SHPCOMP.exe in the current folder can compile.
  TempDir dir;
  WriteText(dir / "MY.fnt", kFont);
  std::filesystem::create_directory(dir / "tool");
  std::filesystem::copy_file(testing_support::BinDir() / "FNTCONV.exe", dir / "tool" / "FNTCONV.exe");
  std::filesystem::copy_file(testing_support::BinDir() / "SHPCOMP.exe", dir / "SHPCOMP.exe");
  ProgramResult r = testing_support::Run(
      {.program = (dir / "tool" / "FNTCONV.exe").string(), .args = {"MY", "8"}, .workDir = dir.path()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Eingabe Zeichensatzname : MY\n"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(dir / "MY.chr"));
}
#endif

TEST(FntconvProgram, NoShpcompAnywhereIsReported) {
  // FNTCONV alone in a folder of its own, and no SHPCOMP in the current folder either.
  TempDir dir;
  WriteText(dir / "MY.fnt", kFont);
  std::filesystem::create_directory(dir / "tool");
  const std::filesystem::path fntconv = testing_support::ProgramPath("FNTCONV");
  std::filesystem::copy_file(fntconv, dir / "tool" / fntconv.filename());
  ProgramResult r = testing_support::Run(
      {.program = (dir / "tool" / fntconv.filename()).string(), .args = {"MY", "8"}, .workDir = dir.path()});
  EXPECT_EQ(r.exitCode, 127);
  EXPECT_EQ(r.err, "FNTCONV: SHPCOMP not found (in the current folder or beside FNTCONV); MY.shp is not compiled\n");
  EXPECT_EQ(ReadText(dir / "MY.shp"), kShapeText);  // written all the same, to be compiled later
  EXPECT_FALSE(std::filesystem::exists(dir / "MY.chr"));
}

TEST(FntconvProgram, APointInAFolderNameIsNoExtension) {
  for (const std::string name : {"my.fonts/USERFONT", "my.fonts\\USERFONT.fnt"}) {
    TempDir dir;
    std::filesystem::create_directory(dir / "my.fonts");
    WriteText(dir / "my.fonts" / "USERFONT.fnt", kFont);
    // What cutting at the folder's "." would have read and overwritten.
    WriteText(dir / "my.fnt", kFont);
    WriteText(dir / "my.shp", "older shape text");
    ProgramResult r = Fntconv(dir, {name, "8"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadText(dir / "my.fonts" / "USERFONT.shp"), kShapeText) << name;
    EXPECT_TRUE(std::filesystem::exists(dir / "my.fonts" / "USERFONT.chr")) << name;
    EXPECT_EQ(ReadText(dir / "my.shp"), "older shape text") << name;
    EXPECT_FALSE(std::filesystem::exists(dir / "my.chr")) << name;
  }
}

TEST(FntconvProgram, NameWithFolderAndExtension) {
  TempDir dir;
  std::filesystem::create_directory(dir / "fonts");
  WriteText(dir / "fonts" / "MY.fnt", kFont);
  ProgramResult r = Fntconv(dir, {"fonts\\MY.FNT", "8"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadText(dir / "fonts" / "MY.shp"), kShapeText);
  EXPECT_TRUE(std::filesystem::exists(dir / "fonts" / "MY.chr"));
  EXPECT_NE(r.out.find("Eingabe Zeichensatzname : fonts\\MY\n"), std::string::npos) << r.out;
}

TEST(FntconvProgram, ListsTheFontsAndAsksForAName) {
  TempDir dir;
  WriteText(dir / "MY.fnt", kFont);
  WriteText(dir / "OTHER.FNT", "");
  WriteText(dir / "notes.txt", "");
  ProgramResult r = Fntconv(dir, {}, "MY\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Each name in a 16-column field, right-aligned with two blanks either side.
  const std::string screen = std::string(6, ' ') + "  MY.fnt  " + std::string(3, ' ') + "  OTHER.FNT  " + "\n" +
                             std::string(19, ' ') + "Dateiname: MY\n" + std::string(19 + 59, ' ') + "\n";
  EXPECT_EQ(r.out.substr(0, screen.size()), screen);
  EXPECT_EQ(ReadText(dir / "MY.shp").substr(0, 27), "User Defined Character Font");  // spacing 6
  EXPECT_NE(ReadText(dir / "MY.shp").find("2,8,(6,0),0"), std::string::npos);
}

TEST(FntconvProgram, EmptyNameEndsWithExitCodeOne) {
  TempDir dir;
  ProgramResult r = Fntconv(dir, {}, "\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, std::string(19, ' ') + "Dateiname: \n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(FntconvProgram, FailuresAreReportedAndShpcompIsNotRun) {
  TempDir dir;
  ProgramResult r = Fntconv(dir, {"NOPE"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "Runtime error 2: file not found (NOPE.fnt)\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  // A number that cannot be read, and one whose grid value does not fit 16 bits: no shape text.
  struct Case {
    const char* font;
    std::string line;
  } cases[] = {{"BAD", "B        0 0 zero 0\n"}, {"BIG", "B        0 0 1000 0\n"}};
  for (const auto& c : cases) {
    WriteText(dir / (std::string(c.font) + ".fnt"), kFont + c.line);
    WriteText(dir / (std::string(c.font) + ".shp"), "older shape text");
    r = Fntconv(dir, {c.font});
    EXPECT_EQ(r.exitCode, 106);
    EXPECT_EQ(r.err, "Runtime error 106: invalid numeric format (" + std::string(c.font) + ".fnt, line 8)\n");
    EXPECT_EQ(ReadText(dir / (std::string(c.font) + ".shp")), "older shape text");
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(c.font) + ".chr")));
    EXPECT_EQ(r.out.find("Eingabe"), std::string::npos);
  }
}

// ---- the screen, on a terminal ----
// (Pseudo-terminals are POSIX; on Windows the console is tested through its own unit tests.)
#ifndef _WIN32

std::string At(int column, const std::string& text) {
  return std::string(static_cast<std::size_t>(column - 1), ' ') + text;
}

// A listed name, right-aligned with two blanks either side in a field of `width` columns.
std::string Field(const std::string& name, std::size_t width = 16) {
  const std::string field = "  " + name + "  ";
  return std::string(width - field.size(), ' ') + field;
}

std::string TrimRight(std::string text) { return text.erase(text.find_last_not_of(' ') + 1); }

TEST(FntconvProgram, TheListStartsBelowThePromptAndTheShellPromptComesAfterIt) {
  TempDir dir;
  // Sorted: four short names fill four fields; the long one needs two, which do not fit the rest
  // of that row, so it starts the next one.
  for (const char* name : {"A.fnt", "B.fnt", "C.fnt", "D.fnt", "E-IS-A-LONG-NAME.fnt", "F.fnt"}) {
    WriteText(dir / name, "");
  }
  for (const char* answer : {"\x04", "\r"}) {  // end of input (Ctrl-D), an empty name
    auto r = testing_support::RunInPty(
        {.program = "FNTCONV", .args = {}, .workDir = dir.path(), .env = {}, .steps = {{"Dateiname: ", answer}}});
    testing_support::VirtualScreen screen;
    screen.Feed(r.output);
    SCOPED_TRACE(screen.Dump());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(screen.Row(1), At(20, "Dateiname:"));
    EXPECT_EQ(screen.Row(2), TrimRight(Field("A.fnt") + Field("B.fnt") + Field("C.fnt") + Field("D.fnt")));
    EXPECT_EQ(screen.Row(3), TrimRight(Field("E-IS-A-LONG-NAME.fnt", 32) + Field("F.fnt")));
    EXPECT_EQ(screen.Row(4), "");
    // Where the shell's prompt will come: on the row after the list.
    EXPECT_EQ(screen.cursorRow(), 4);
    EXPECT_EQ(screen.cursorColumn(), 1);
  }
}

#endif

}  // namespace
