// Text as typed, as a code page's codes: UTF-8 characters become their codes, a stray byte stays a
// code of its own, and a character the page lacks is named.
#include "fonttools/format/code_page.h"

#include <gtest/gtest.h>

namespace {

using chr::FindCodePage;
using chr::TextAsCodes;

TEST(CodePage, TypedTextBecomesTheCodesOfThePage) {
  const struct {
    const char* page;
    std::string typed, codes;
    std::u32string lacking;
  } cases[] = {
      {"1252", "Zürich Äpfel Öl ß", "Z\xfcrich \xc4pfel \xd6l \xdf", U""},
      {"1252", "5 €", "5 \x80", U""},
      {"850", "Zürich ß", "Z\x81rich \xe1", U""},
      {"437", "5 € and ¾", "5  and ", U"€¾"},
      {"1252",
       "a\xfc"
       "b",
       "a\xfc"
       "b",
       U""},                                  // not UTF-8: the byte is the code
      {"1252", "\xc3(", "\xc3(", U""},        // a lead byte without its follower
      {"1252", "\xe2\x82", "\xe2\x82", U""},  // cut off
      {"1252", "\xc0\xaf", "\xc0\xaf", U""},  // overlong
      {"1252", "Ω Ω", " ", U"Ω"},             // named once
      {"1252", "line\nbreak", "line\nbreak", U""},
  };
  for (const auto& c : cases) {
    std::u32string lacking;
    EXPECT_EQ(TextAsCodes(c.typed, *FindCodePage(c.page), lacking), c.codes) << c.page << " " << c.typed;
    EXPECT_EQ(lacking, c.lacking) << c.page << " " << c.typed;
  }
}

}  // namespace
