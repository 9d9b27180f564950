// Which origins and URLs are the application's own: the scheme decides, read strictly, and an opaque
// origin never is.
#include "platform/cef/runtime/common/own_origin.h"

#include <gtest/gtest.h>

namespace {

TEST(OwnOrigin, TheSchemeDecides) {
  const std::vector<std::string> own = {"app"};
  struct Case {
    const char* text;
    bool own;
  };
  for (const Case& c :
       {Case{"app://ui", true}, Case{"APP://ui/index.html", true}, Case{"app://other/x", true}, Case{"null", false},
        Case{"", false}, Case{"http://127.0.0.1:8080", false}, Case{"https://app.example", false},
        Case{"blob:app://ui/1234", false}, Case{"data:text/html,app://ui", false}, Case{"about:blank", false},
        Case{"file:///app://", false}, Case{"apps://ui", false}, Case{" app://ui", false}, Case{"://ui", false}})
    EXPECT_EQ(cefrt::IsOwnOrigin(c.text, own), c.own) << c.text;
  EXPECT_FALSE(cefrt::IsOwnOrigin("app://ui", {}));
}

}  // namespace
