// MorviaWebHost started by hand, as the framework would start it, and without its library.
#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>

#include "tests/support/debug_capture.h"
#endif
#include "platform/dos/process.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ProgramResult;
using testing_support::ReadText;
using testing_support::TempDir;

#ifdef _WIN32
// Handed over without a trailing separator, while the program is expected to report it with one;
// hence the two constants.
const std::string kTempFolder = "C:\\windows\\temp";
const std::string kReportedTempFolder = "C:\\windows\\temp\\";
#else
const std::string kTempFolder = "/var/tmp";
const std::string kReportedTempFolder = "/var/tmp/";
#endif

// One run of the web host, and the lines it wrote to the debugger output: on Windows the real
// debugger channel, elsewhere the file the desktop services write it to.
struct WebHostRun {
  ProgramResult result;
  std::string debugLines;
};

WebHostRun RunWebHost(const TempDir& dir, std::vector<std::string> args, std::string program = "MorviaWebHost") {
  WebHostRun run;
#ifdef _WIN32
  testing_support::DebugOutputCapture capture;
  // The temporary folder Windows reports comes from TMP.
  run.result = testing_support::Run(
      {.program = std::move(program), .args = std::move(args), .workDir = dir.path(), .env = {{"TMP", kTempFolder}}});
  run.debugLines = capture.Lines();
#else
  run.result =
      testing_support::Run({.program = std::move(program),
                            .args = std::move(args),
                            .workDir = dir.path(),
                            .env = {{"MORVIA_DEBUG_OUTPUT", (dir / "debug.txt").string()}, {"TMPDIR", kTempFolder}}});
  if (std::filesystem::exists(dir / "debug.txt")) run.debugLines = ReadText(dir / "debug.txt");
#endif
  return run;
}

TEST(MorviaWebHostProgram, WithoutArgumentsItReportsTheDefaultsAndEnds) {
  TempDir dir;
  WebHostRun run = RunWebHost(dir, {});
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_EQ(run.result.out, "");
  EXPECT_EQ(run.result.err, "");
  // Compared as a whole, which also fixes the order of the lines and rules out extra ones. The
  // backslashes in "cefLib\" are expected on every platform.
  EXPECT_EQ(run.debugLines,
            "Cef-Loader: Argument: resources-dir-path | Value: cefLib\\\n"
            "Cef-Loader: Argument: locales-dir-path | Value: cefLib\\locales\n"
            "Cef-Loader: Argument: lang | Value: de-DE\n"
            "Cef-Loader: Argument: user-data-dir | Value: " +
                kReportedTempFolder + "\n");
}

TEST(MorviaWebHostProgram, ProcessTypesWithNothingToDoEndAtOnce) {
  for (const char* type : {"--type=gpu-process", "--type=utility"}) {
    // A new folder for each type, so that lines left by the first run cannot satisfy the checks of
    // the second.
    TempDir dir;
    WebHostRun run = RunWebHost(dir, {type, "--lang=fr-FR", "--user-data-dir=/data/x/"});
    EXPECT_EQ(run.result.exitCode, 0) << type << run.result.err;
    // The line end belongs to the search text: a value with anything after "fr-FR" would not
    // match.
    EXPECT_NE(run.debugLines.find("Argument: lang | Value: fr-FR\n"), std::string::npos) << run.debugLines;
    EXPECT_NE(run.debugLines.find("Argument: user-data-dir | Value: /data/x/\n"), std::string::npos) << run.debugLines;
  }
}

TEST(MorviaWebHostProgram, EndsCleanlyWhenItsLibraryIsMissing) {
  // Away from the framework folder (on Windows there is no framework library at all).
  TempDir dir;
  const std::string file = dos::ProgramFileName("MorviaWebHost");
  // Copied alone into an empty folder, so that no library lies beside the program.
  std::filesystem::copy_file(testing_support::BinDir() / file, dir / file);
  WebHostRun run = RunWebHost(dir, {"--type=renderer"}, (dir / file).string());
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_EQ(run.result.err, "");
  // Shows that the program got as far as reporting its arguments; a clean exit alone would not
  // prove that.
  EXPECT_NE(run.debugLines.find("user-data-dir"), std::string::npos) << run.debugLines;
}

TEST(MorviaWebHostProgram, ACacheFolderNoPathCanHoldEndsItAbnormally) {
  TempDir dir;
  WebHostRun run = RunWebHost(dir, {"--type=gpu-process", "--user-data-dir=C:\\Da|ta"});
  // The code of an abnormal end differs between platforms, so only success is ruled out.
  EXPECT_NE(run.result.exitCode, 0);
}

#ifdef _WIN32
TEST(MorviaWebHostProgram, CarriesItsApplicationManifest) {
  const std::wstring exe = (testing_support::BinDir() / "MorviaWebHost.exe").wstring();
  // Mapped as data: the program's resources can be read without running any of its code.
  HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(resource, nullptr);
  const auto* data = static_cast<const char*>(LockResource(LoadResource(module, resource)));
  // The resource has no terminating zero, so its size is passed. The copy must be made before
  // FreeLibrary, which ends the mapping that data points into.
  const std::string manifest(data, SizeofResource(module, resource));
  FreeLibrary(module);
  for (const char* part : {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                           "<requestedExecutionLevel level=\"asInvoker\"", ">True/PM</dpiAware>"}) {
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
}
#endif

}  // namespace
