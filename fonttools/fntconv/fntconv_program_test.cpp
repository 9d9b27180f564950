// FNTCONV run as a user runs it: the real program in a folder of its own, SHPCOMP started after it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/program_runner.h"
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
TEST(FntconvProgram, ShpcompInTheCurrentFolderComesFirstAndItsResultIsIgnored) {
  TempDir dir;
  WriteText(dir / "MY.fnt", kFont);
  WriteText(dir / "SHPCOMP", "#!/bin/sh\necho \"$#:$1\" > ran.txt\nexit 3\n");
  chmod((dir / "SHPCOMP").c_str(), 0755);
  ProgramResult r = Fntconv(dir, {"MY.FNT"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadText(dir / "ran.txt"), "1:MY\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "MY.chr"));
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
                             std::string(19, ' ') + "Dateiname: MY\n" +
                             std::string(19 + 59, ' ') + "\n";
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

  WriteText(dir / "BAD.fnt", kFont + "B        0 0 zero 0\n");
  WriteText(dir / "BAD.shp", "older shape text");
  r = Fntconv(dir, {"BAD"});
  EXPECT_EQ(r.exitCode, 106);
  EXPECT_EQ(r.err, "Runtime error 106: invalid numeric format (BAD.fnt, line 8)\n");
  EXPECT_EQ(ReadText(dir / "BAD.shp"), "older shape text");
  EXPECT_FALSE(std::filesystem::exists(dir / "BAD.chr"));
  EXPECT_EQ(r.out.find("Eingabe"), std::string::npos);
}

}  // namespace
