// What the page driver reads and writes: base64 and JSON text.
#include "examples/cad_host/page_driver.h"

#include <gtest/gtest.h>

namespace {

TEST(PageDriver, Base64AndJsonText) {
  struct Case {
    const char* text;
    bool ok;
    std::string bytes;
  };
  for (const Case& c :
       {Case{"", true, ""}, Case{"Zg==", true, "f"}, Case{"Zm8=", true, "fo"}, Case{"Zm9v", true, "foo"},
        Case{"Zm9vYg", true, "foob"}, Case{"/+8A", true, std::string("\xff\xef\x00", 3)}, Case{"Zm9v!", false, ""},
        Case{"Z", false, ""}, Case{"Zg===", false, ""}, Case{"Zm 9v", false, ""}}) {
    std::string bytes;
    EXPECT_EQ(DecodeBase64(c.text, bytes), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytes) << c.text;
    }
  }
  EXPECT_EQ(JsonQuote("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\u000a\\u0001\"");
}

}  // namespace
