/*
 * Checks the path helpers, the translation of application properties into switches and settings,
 * and the refusals that come when no framework library is loaded. The path cases run against a
 * real temporary folder, because normalising may ask the disk whether a folder exists. Nothing
 * here needs the framework itself: the start tests count on the library not being found.
 */
#include "platform/cefcomponent/cef_application.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/desktop/desktop.h"
#include "tests/support/temp_dir.h"

namespace {

#ifdef _WIN32
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

// A first part ending in either kind of separator is joined as it stands on every platform; only
// the last case has one added, so only its result depends on the platform.
TEST(JoinPath, SeparatorOnlyWhenNeeded) {
  struct Case {
    const char* first;
    const char* second;
    std::string joined;
  } cases[] = {
      {"", "debug.log", "debug.log"},
      {"C:\\Data\\", "debug.log", "C:\\Data\\debug.log"},
      {"/data/", "debug.log", "/data/debug.log"},
      {"cefLib\\", "locales", "cefLib\\locales"},
      {"/data", "debug.log", std::string("/data") + kSep + "debug.log"},  // the platform's own separator
  };
  for (const auto& c : cases) EXPECT_EQ(JoinPath(c.first, c.second), c.joined) << c.first;
}

TEST(JoinPath, RefusesCharactersNoPathHolds) {
  // Each string is tried as the first and as the second part, since both are checked. The tab and
  // \x01 stand for the control characters below 32.
  for (const char* bad : {"a|b", "a<b", "a>b", "a\"b", "a\tb", "a\x01"}) {
    EXPECT_THROW(JoinPath(bad, "debug.log"), EInvalidPath) << bad;
    EXPECT_THROW(JoinPath("/data/", bad), EInvalidPath) << bad;
  }
}

TEST(NormalizePath, RelativeToTheExecutableAndCanonical) {
  testing_support::TempDir dir;
  // Only bin/cefLib is created, so "cefLib\locales" is a missing folder: empty when it must exist,
  // a full path when it need not.
  std::filesystem::create_directories(dir / "bin" / "cefLib");
  const std::string base = (dir / "bin").string() + kSep;
  const std::string s(1, kSep);
  struct Case {
    std::string path;
    bool mustExist;
    std::string result;
  } cases[] = {
      {"", false, ""},
      {"cefLib\\", true, base + "cefLib" + s},
      {"cefLib\\locales", true, ""},  // a framework folder that does not exist becomes empty
      {"cefLib\\locales", false, base + "cefLib" + s + "locales"},
      {"./x/../cefLib/", true, base + "cefLib" + s},
      {"../bin/./debug.log", false, base + "debug.log"},
      {dir.path().string() + "/bin/cefLib/", true, base + "cefLib" + s},
      {"\\\\server\\share\\x", false, "\\\\server\\share\\x"},  // UNC: left as given
      {"\\\\?\\C:\\x", false, "\\\\?\\C:\\x"},
      {std::string(261, 'a'), false, std::string(261, 'a')},  // too long to touch
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizePath(c.path, base, c.mustExist), c.result) << c.path;
}

TEST(TCefApplication, PropertiesBecomeSwitchesAndSettings) {
  TCefApplication app;
  app.SetDisableWebSecurity(true);
  app.SetAllowFileAccessFromFiles(true);
  // The leading dashes are removed, which makes this equal to the property's own switch. The
  // expected list holds it twice, as duplicates are kept and custom switches follow the built-in
  // ones.
  app.AddCustomCommandLine("--allow-file-access-from-files");
  app.AddCustomCommandLine("use-angle", "gles");
  using Switches = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(app.BuildSwitches(), (Switches{{"disable-web-security", ""},
                                           {"allow-file-access-from-files", ""},
                                           {"allow-file-access-from-files", ""},
                                           {"use-angle", "gles"}}));
  app.SetEnableGPU(false);
  app.SetSingleProcess(true);
  app.SetAllowUniversalAccessFromFileUrls(true);
  Switches all = app.BuildSwitches();
  // Looks each name up instead of comparing the whole list, so the order and the other switches do
  // not matter here.
  for (const char* name : {"disable-gpu", "single-process", "allow-universal-access-from-files"}) {
    EXPECT_NE(std::find(all.begin(), all.end(), std::pair<std::string, std::string>{name, ""}), all.end()) << name;
  }

  app.SetLocale("fr-FR");
  app.SetLogSeverity(99);
#ifdef _WIN32
  // An absolute path in the platform's own form passes through normalising unchanged, so it can be
  // compared directly.
  const std::string cache = "D:\\data\\";
#else
  const std::string cache = "/data/";
#endif
  app.SetCache(cache);
  app.SetAcceptLanguageList("de-DE");
  CefSettings settings = app.BuildSettings();
  EXPECT_EQ(settings.locale, "fr-FR");
  EXPECT_EQ(settings.log_severity, LOGSEVERITY_DISABLE);
  EXPECT_EQ(settings.cache_path, cache);
  EXPECT_EQ(settings.accept_language_list, "de-DE");
}

TEST(TCefApplication, StartsFailCleanlyWithoutTheLibrary) {
  TCefApplication app;
  app.SetFrameworkDirPath("/nonexistent/");  // becomes empty: the bare name, which is not found here
  // Both starts run on one object: the first failed load leaves nothing behind that would let the
  // second succeed.
  EXPECT_FALSE(app.StartMainProcess());
  EXPECT_FALSE(app.StartSubProcess());
  EXPECT_FALSE(app.LibLoaded());
}

TEST(CefRegisterExtensionChecked, RefusedOutsideARenderProcess) {
  // No application object, and no library: refused without asking the framework.
  ASSERT_EQ(GlobalCEFApp, nullptr);
  EXPECT_FALSE(CefRegisterExtensionChecked("v8/x", "var x;", nullptr));
}

}  // namespace
