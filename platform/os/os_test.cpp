// The process as the system knows it, and ASCII text without regard to case.
#include "platform/os/os.h"

#include <gtest/gtest.h>

namespace {

TEST(Os, TheExecutableAndItsFolder) {
  const std::filesystem::path path = os::ExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
  // Searching backwards from position 0 tests only the start of the name, so an ending such as
  // ".exe" is accepted.
  EXPECT_EQ(path.filename().string().rfind("os_tests", 0), 0u) << path;
  const os::NativeString folder = os::ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(folder.back() == '/' || folder.back() == '\\');
  // The folder keeps its separator, so joining it to the file name must give back the whole path.
  EXPECT_EQ(folder + path.filename().native(), path.native());
}

TEST(Os, TheArgumentsTheProcessWasStartedWith) {
  const std::vector<std::string> argv = testing::internal::GetArgvs();  // as main() had them
  ASSERT_FALSE(argv.empty());
  std::vector<std::string> arguments;
  // Going through a path turns the wide strings of Windows into narrow ones that compare with
  // argv.
  for (const os::NativeString& a : os::ProcessArguments()) arguments.push_back(std::filesystem::path(a).string());
  EXPECT_EQ(arguments, std::vector<std::string>(argv.begin() + 1, argv.end()));
}

TEST(Os, LetterCaseOfAsciiTextOnly) {
  EXPECT_EQ(os::AsciiLower("App://UI/Index.HTML"), "app://ui/index.html");
  // The characters @ and [ stand just outside A to Z, and ` and { just outside a to z, so a range
  // that is off by one would show.
  EXPECT_EQ(os::AsciiLower("\xc3\x84\xff[@`{"), "\xc3\x84\xff[@`{") << "no other byte changes";
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // "[" and "{" differ by 0x20, just as the two cases of a letter do, so a comparison that merely
  // ignored that bit would wrongly match them.
  for (const Case& c : {Case{"TCefV8HandlerThreeJsFrame", "tcefv8handlerthreejsframe", true}, Case{"", "", true},
                        Case{"abc", "abcd", false}, Case{"[", "{", false}, Case{"\xc3\x84", "\xc3\xa4", false}})
    EXPECT_EQ(os::SameTextIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
}

}  // namespace
