/*
 * Runs a table of names through CutAtExtension and HasExtension, so that both are held to the same
 * idea of where an extension starts.
 */
#include "platform/dos/file_name.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

// The first dot counts, not the last: ROMAN.OLD.chr is cut to ROMAN. Dots in folder names, ".."
// included, do not count, while a leading dot does, so .hidden is cut to an empty name.
TEST(FileName, TheDotOfTheLastComponentOnly) {
  struct Case {
    const char* name;
    const char* cut;
    bool hasExtension;
  } cases[] = {
      {"ROMAN", "ROMAN", false},
      {"ROMAN.SHX", "ROMAN", true},
      {"ROMAN.OLD.chr", "ROMAN", true},
      {"C:\\FONTS\\MY.FNT", "C:\\FONTS\\MY", true},
      {"C:\\FONTS.V2\\ROMAN", "C:\\FONTS.V2\\ROMAN", false},
      {"C:\\FONTS.V2\\ROMAN.chr", "C:\\FONTS.V2\\ROMAN", true},
      {"clob/my.fonts/F.chr", "clob/my.fonts/F", true},
      {"../sub/F.chr", "../sub/F", true},
      {"../sub/F", "../sub/F", false},
      {"/x/my.fonts/USERFONT", "/x/my.fonts/USERFONT", false},
      {"C:ROMAN", "C:ROMAN", false},
      {"C:ROMAN.chr", "C:ROMAN", true},
      {"a.b\\c", "a.b\\c", false},  // "\" separates on every platform
      {"dir/", "dir/", false},
      {".hidden", "", true},
      {"", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutAtExtension(c.name), c.cut) << c.name;
    EXPECT_EQ(HasExtension(c.name), c.hasExtension) << c.name;
  }
}

}  // namespace
}  // namespace dos
