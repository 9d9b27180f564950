/*
 * Checks the argument lookup with a table, then performs browser-process starts inside the test
 * program and compares the application object and the start recorded by the CEF test support with
 * what the loader should have passed on. The object, the debug hook and that record are
 * process-wide, so the LoaderTest fixture clears them after each test to keep one start from
 * affecting the next.
 */
#include "webhost/bootstrap/MvCefLoader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/cef/cef_test_support.h"
#include "platform/cefcomponent/cef_application.h"
#include "platform/desktop/desktop.h"

namespace {

TEST(FindArgumentValue, MatchingRules) {
  using Args = std::vector<std::string>;
  // Each row looks up "lang", and an expected "default" means that no argument matched. Only the
  // first character may be a slash, so "/-lang=fr-FR" matches; "--lan" has 5 characters where a
  // match needs at least 7.
  struct Case {
    Args args;
    std::string value;
  } cases[] = {
      {{"--type=renderer", "--lang=fr-FR", "--user-data-dir=C:\\Data"}, "fr-FR"},
      {{"--LANG=fr"}, "fr"},
      {{"/-lang=fr-FR"}, "fr-FR"},
      {{"--lang=:fr"}, "fr"},
      {{"--lang=::fr"}, ":fr"},            // only one ":" is skipped
      {{"--lang="}, ""},                   // empty, not the default
      {{"--lang=it", "--lang=fr"}, "it"},  // the first match decides
      {{"-lang=fr"}, "default"},
      {{"--lang", "fr"}, "default"},  // a value in the next argument is never taken
      {{"--language=fr"}, "default"},
      {{"", "lang=fr", "--lan"}, "default"},
      {{"x--lang=fr"}, "default"},
      {{}, "default"},
  };
  for (const auto& c : cases) {
    // The arguments are printed on failure because the loop gives the rows no names of their own.
    EXPECT_EQ(FindArgumentValue(c.args, "lang", "default"), c.value) << ::testing::PrintToString(c.args);
  }
}

// The host's start, in this process, with the framework library reachable by its bare name.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook captures this fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    desktop::SetDebugOutputHook([this](const std::string& line) { debugLines.push_back(line); });
  }
  void TearDown() override {
    // Closing comes first so that the framework's shutdown is over before the test support is
    // reset. It also covers tests that leave a started application behind.
    TCefLoader::closeProcess();
    desktop::SetDebugOutputHook(nullptr);
    CefTestReset();
  }
  std::vector<std::string> debugLines;
};

TEST_F(LoaderTest, MainProcessSettingsAndSwitchesReachTheFramework) {
  TCefLoader::startMainProcess("/data/cad/", "en-US");
  ASSERT_NE(GlobalCEFApp, nullptr) << "framework not started";

  // The loader reads the real process arguments, so these defaults appear only if the test program
  // itself was run without such switches. The comparison covers order and number as well as text.
  EXPECT_EQ(debugLines, (std::vector<std::string>{
                            "Cef-Loader: Argument: resources-dir-path | Value: cefLib\\",
                            "Cef-Loader: Argument: locales-dir-path | Value: cefLib\\locales",
                            "Cef-Loader: Argument: lang | Value: en-US",
                            "Cef-Loader: Argument: user-data-dir | Value: /data/cad/",
                        }));
  CefTestStart start = CefTestGetStart();
  ASSERT_TRUE(start.started);
  // An empty type marks the browser process; Chromium's sub-processes are given a --type switch.
  EXPECT_EQ(start.process_type, "");
  EXPECT_EQ(start.settings.locale, "en-US");
  EXPECT_EQ(start.settings.cache_path, "/data/cad/");
  EXPECT_EQ(start.settings.log_file, "/data/cad/debug.log");
  EXPECT_EQ(start.settings.log_severity, LOGSEVERITY_DISABLE);
  EXPECT_EQ(start.settings.accept_language_list, "de-DE,de;q=0.9,en-US;q=0.8,en;q=0.7;fr-FR,fr;q=0.6");
  // The loader passes only a file name, yet the framework is expected to receive it with the
  // executable's folder in front.
  EXPECT_EQ(start.settings.browser_subprocess_path.ToString(), desktop::ExecutableFolder() + kWebHostExecutable);
  // No cefLib folder beside this test program: the framework folders are empty, the library was
  // found by its bare name.
  EXPECT_EQ(start.settings.framework_dir_path, "");
  EXPECT_EQ(start.settings.resources_dir_path, "");

  // Compares whole arguments, so a switch with a value must be given in its joined form, such as
  // "--use-angle=gles".
  auto has = [&](const std::string& arg) {
    return std::find(start.argv.begin(), start.argv.end(), CefString(arg)) != start.argv.end();
  };
  EXPECT_TRUE(has("--disable-web-security"));
  EXPECT_TRUE(has("--allow-file-access-from-files"));
  EXPECT_TRUE(has("--use-angle=gles"));
  EXPECT_FALSE(has("--allow-universal-access-from-files"));  // sub-processes only
  EXPECT_FALSE(has("--disable-gpu"));
  EXPECT_FALSE(has("--single-process"));
  // The size is asserted first because the next lines index the list; a single entry also shows
  // that the scheme callback was in place before the start.
  ASSERT_EQ(start.schemes.size(), 1u);
  EXPECT_EQ(start.schemes[0].first, "app");
  EXPECT_EQ(start.schemes[0].second, 89);
}

// Covers closing before a start, after a start and a second time; the last would delete the same
// object twice if the slot kept its pointer.
TEST_F(LoaderTest, CloseProcessEmptiesTheSlotOnce) {
  TCefLoader::closeProcess();  // nothing started: nothing happens
  EXPECT_EQ(GlobalCEFApp, nullptr);
  TCefLoader::startMainProcess("/data/", "de-DE");
  ASSERT_NE(GlobalCEFApp, nullptr);
  TCefLoader::closeProcess();
  EXPECT_EQ(GlobalCEFApp, nullptr);
  TCefLoader::closeProcess();
  EXPECT_EQ(GlobalCEFApp, nullptr);
}

TEST_F(LoaderTest, CacheWithAForbiddenCharacterAbandonsTheStart) {
  // The exception leaves startMainProcess before its own cleanup can run, so TearDown's
  // closeProcess deals with any object still in the slot.
  EXPECT_THROW(TCefLoader::startMainProcess("/data|x/", "de-DE"), EInvalidPath);
  EXPECT_EQ(CefTestGetStart().started, false);
}

// An empty path is kept as the cache setting and not replaced by a default, while the log file
// still gets a full path in the executable's folder.
TEST_F(LoaderTest, EmptyCacheLogsBesideTheExecutable) {
  TCefLoader::startMainProcess("", "de-DE");
  ASSERT_NE(GlobalCEFApp, nullptr);
  EXPECT_EQ(GlobalCEFApp->Cache(), "");
  EXPECT_EQ(GlobalCEFApp->LogFile(), desktop::ExecutableFolder() + "debug.log");
}

}  // namespace
