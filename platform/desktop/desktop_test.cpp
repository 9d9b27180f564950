/*
 * Checks the desktop functions against the real process: the folders they report, the hooks that
 * stand in for output and, on Windows, the text that reaches the debugger. The environment
 * variables and hooks changed here belong to the whole process. A test that left them changed
 * would affect the ones that run after it.
 */
#include "platform/desktop/desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>

#include "tests/support/debug_capture.h"
#endif
#include "platform/dos/process.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

TEST(Desktop, ExecutableFolderHoldsThisProgram) {
  const std::string folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), kSeparator);
  // Holds only while the test binary is built under the name desktop_tests.
  EXPECT_TRUE(fs::exists(fs::path(folder) / dos::ProgramFileName("desktop_tests"))) << folder;
}

TEST(Desktop, TemporaryFolderEndsWithASeparator) {
  testing_support::TempDir dir;
#ifdef _WIN32
  // Windows names the folder from TMP, possibly in 8.3 short form; the answer is the long form.
  fs::create_directory(dir / "a folder with a long name");
  const std::wstring longName = (dir / "a folder with a long name").wstring();
  wchar_t shortName[MAX_PATH];
  // Zero means the call failed; the assertion then leaves the test before TMP is touched.
  ASSERT_GT(GetShortPathNameW(longName.c_str(), shortName, MAX_PATH), 0u);
  const std::string saved = std::getenv("TMP") ? std::getenv("TMP") : "";
  testing_support::SetEnv("TMP", fs::path(shortName).string());
  const std::string folder = TempFolder();
  testing_support::SetEnv("TMP", saved);
  EXPECT_EQ(folder, (dir / "a folder with a long name").string() + "\\") << fs::path(shortName).string();
#else
  const char* saved = std::getenv("TMPDIR");
  // Copied because changing the environment may invalidate the pointer from getenv; afterwards
  // `saved` only tells whether the variable was set.
  const std::string savedValue = saved ? saved : "";
  testing_support::SetEnv("TMPDIR", dir.path().string());
  const std::string folder = TempFolder();
  if (saved)
    testing_support::SetEnv("TMPDIR", savedValue);
  else
    testing_support::UnsetEnv("TMPDIR");
  EXPECT_EQ(folder, dir.path().string() + "/");
#endif
}

TEST(Desktop, HooksSeeTheLinesInsteadOfThePlatform) {
  std::string seen;
  // Both hooks append to one string, so the comparison also checks the order of the calls.
  SetDebugOutputHook([&](const std::string& line) { seen += "debug:" + line + ";"; });
  SetMessageBoxHook([&](const std::string& text) { seen += "box:" + text + ";"; });
  DebugOutput("Cef-Loader: Argument: lang | Value: de-DE");
  ShowMessageBox("Unhandled Message : x");
  // The hooks refer to the local `seen`, so they must be gone before the test returns.
  SetDebugOutputHook({});
  SetMessageBoxHook({});
  EXPECT_EQ(seen, "debug:Cef-Loader: Argument: lang | Value: de-DE;box:Unhandled Message : x;");
}

#ifdef _WIN32
TEST(Desktop, DebugOutputGoesToTheDebuggerChannel) {
  testing_support::DebugOutputCapture capture;
  DebugOutput("Cef-Loader: Argument: lang | Value: fr-FR");
  DebugOutput("\xC3\xA4 umlaut");  // UTF-8 in, the debugger's text out
  // Each call arrives with a line break added, and the two bytes of the umlaut come back as UTF-8.
  EXPECT_EQ(capture.Lines(), "Cef-Loader: Argument: lang | Value: fr-FR\n\xC3\xA4 umlaut\n");
}
#endif

}  // namespace
}  // namespace desktop
