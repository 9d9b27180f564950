// MorviaWebHost started by hand, as the framework would start it, and without its library.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ProgramResult;
using testing_support::ReadText;
using testing_support::TempDir;

ProgramResult RunWebHost(const TempDir& dir, std::vector<std::string> args, std::string program = "MorviaWebHost") {
  return testing_support::Run({.program = std::move(program),
                               .args = std::move(args),
                               .workDir = dir.path(),
                               .env = {{"MORVIA_DEBUG_OUTPUT", (dir / "debug.txt").string()},
                                       {"TMPDIR", "/var/tmp"},
                                       {"ASAN_OPTIONS", "detect_leaks=0"}}});
}

std::string DebugLines(const TempDir& dir) {
  return std::filesystem::exists(dir / "debug.txt") ? ReadText(dir / "debug.txt") : "";
}

TEST(MorviaWebHostProgram, WithoutArgumentsItReportsTheDefaultsAndEnds) {
  TempDir dir;
  ProgramResult r = RunWebHost(dir, {});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(DebugLines(dir),
            "Cef-Loader: Argument: resources-dir-path | Value: cefLib\\\n"
            "Cef-Loader: Argument: locales-dir-path | Value: cefLib\\locales\n"
            "Cef-Loader: Argument: lang | Value: de-DE\n"
            "Cef-Loader: Argument: user-data-dir | Value: /var/tmp/\n");
}

TEST(MorviaWebHostProgram, ProcessTypesWithNothingToDoEndAtOnce) {
  for (const char* type : {"--type=gpu-process", "--type=utility"}) {
    TempDir dir;
    ProgramResult r = RunWebHost(dir, {type, "--lang=fr-FR", "--user-data-dir=/data/x/"});
    EXPECT_EQ(r.exitCode, 0) << type << r.err;
    const std::string lines = DebugLines(dir);
    EXPECT_NE(lines.find("Argument: lang | Value: fr-FR\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Argument: user-data-dir | Value: /data/x/\n"), std::string::npos) << lines;
  }
}

TEST(MorviaWebHostProgram, EndsCleanlyWhenItsLibraryIsMissing) {
  TempDir dir;
  std::filesystem::copy_file(testing_support::BinDir() / "MorviaWebHost", dir / "MorviaWebHost");
  ProgramResult r = RunWebHost(dir, {"--type=renderer"}, (dir / "MorviaWebHost").string());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(DebugLines(dir).find("user-data-dir"), std::string::npos);
}

TEST(MorviaWebHostProgram, ACacheFolderNoPathCanHoldEndsItAbnormally) {
  TempDir dir;
  ProgramResult r = RunWebHost(dir, {"--type=gpu-process", "--user-data-dir=C:\\Da|ta"});
  EXPECT_NE(r.exitCode, 0);
}

}  // namespace
