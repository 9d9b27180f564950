/*
 * Runs RunChild on a missing program, on the built SHPCOMP and, outside Windows, on a script that
 * ends itself by a signal. On Windows, BuildCommandLine is checked by splitting its result again
 * with the system's own parser.
 */
#include "platform/dos/process.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
// windows.h comes first for shellapi.h
#include <shellapi.h>
#else
#include <sys/stat.h>

#include <csignal>
#endif

#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace dos {
namespace {

TEST(RunChild, ProgramsThatCannotStartGiveNoExitCode) {
  ChildEnd end = RunChild(MORVIA_SOURCE_DIR "/no/such/program", {});
  EXPECT_FALSE(end.exitCode.has_value());
  // Signal 0 is what tells a failed start from a child ended by a signal, as neither has an exit
  // code.
  EXPECT_EQ(end.signal, 0);
  EXPECT_FALSE(IsRunnable(MORVIA_SOURCE_DIR "/no/such/program"));
  EXPECT_FALSE(IsRunnable(MORVIA_SOURCE_DIR));  // a folder
}

TEST(RunChild, ABuiltProgramRunsWithItsArgumentsAndGivesItsExitCode) {
  // SHPCOMP on a shape text that is not there: its report names the file, exit code 2.
  const std::string shpcomp = testing_support::ProgramPath("SHPCOMP").string();
  ASSERT_TRUE(IsRunnable(shpcomp)) << shpcomp;
  EXPECT_EQ(RunChild(shpcomp, {"NO SUCH FONT"}).exitCode, 2);
}

#ifndef _WIN32
TEST(RunChild, AProgramEndedByASignalGivesTheSignal) {
  testing_support::TempDir dir;
  // In the shell, $$ is its own process id, so the script sends SIGTERM to itself.
  testing_support::WriteText(dir / "killed", "#!/bin/sh\nkill -TERM $$\n");
  // Without the execute permission the spawn would fail and signal would stay 0.
  chmod((dir / "killed").c_str(), 0755);
  ChildEnd end = RunChild((dir / "killed").string(), {});
  EXPECT_FALSE(end.exitCode.has_value());
  EXPECT_EQ(end.signal, SIGTERM);
}
#endif

#ifdef _WIN32
TEST(BuildCommandLine, TheChildSplitsItBackIntoTheSameArguments) {
  const std::vector<std::vector<std::wstring>> cases = {
      {L"C:\\Tools\\SHPCOMP.exe", L"MY"},
      {L"C:\\Program Files\\Morvia\\SHPCOMP.exe", L"two words", L""},
      {L"x.exe", L"say \"hi\"", L"C:\\path with blank\\", L"trailing\\\\"},
      {L"x.exe", L"a\\\\\"b", L"\\\\server\\share", L"tab\there"},
  };
  for (const auto& argv : cases) {
    std::wstring line = BuildCommandLine(argv);
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(split, nullptr);
    // The strings are copied out first, because LocalFree releases the pointers and their text
    // together.
    std::vector<std::wstring> back(split, split + count);
    LocalFree(split);
    EXPECT_EQ(back, argv) << std::string(line.begin(), line.end());
  }
  EXPECT_EQ(BuildCommandLine({L"SHPCOMP.exe", L"MY"}), L"SHPCOMP.exe MY");  // plain words stay plain
}
#endif

}  // namespace
}  // namespace dos
