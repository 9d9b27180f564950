/*
 * Checks the wildcard matcher against a table of patterns, then the search itself against real
 * entries in a temporary folder.
 */
#include "platform/dos/dir_search.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace dos {
namespace {

// The pattern must cover the whole name, so "MY.fnt.bak" fails "*.fnt". With "A?.shp" and "A.shp"
// the "?" takes the dot, and ".shp" then has only "shp" left to match.
TEST(WildcardMatch, DosPatternsIgnoringCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.fnt", "MY.fnt", true}, {"*.fnt", "MY.FNT", true},  {"*.fnt", ".fnt", true},    {"*.fnt", "MY.fnt.bak", false},
      {"*.fnt", "MYfnt", false}, {"A?.shp", "AB.shp", true}, {"A?.shp", "A.shp", false}, {"*", "", true},
      {"*a*b", "xxaxxb", true},  {"*a*b", "xxaxxbx", false},
  };
  for (const auto& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FindFiles, ListsEveryKindOfEntryInNameOrder) {
  testing_support::TempDir dir;
  for (const char* name : {"b.fnt", "A.FNT", ".hidden.fnt", "c.shp"}) testing_support::WriteText(dir / name, "");
  std::filesystem::create_directory(dir / "folder.fnt");
  DirSearch found = FindFiles(dir.path().string(), "*.fnt");
  EXPECT_EQ(found.error, kNoMoreFiles);
  // Byte order: "." (0x2E), "A" (0x41), "b" (0x62), "f" (0x66).
  EXPECT_EQ(found.names, (std::vector<std::string>{".hidden.fnt", "A.FNT", "b.fnt", "folder.fnt"}));
  EXPECT_NE(FindFiles((dir / "missing").string(), "*").error, kNoMoreFiles);
}

}  // namespace
}  // namespace dos
