// Which factory answers a request: scheme and host without regard to letter case, a factory for
// every host as the fallback, nothing while the framework is not running.
#include "platform/cef/runtime/browser/scheme_registry.h"

#include <gtest/gtest.h>

namespace {

class Factory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest>) override {
    return nullptr;
  }
  IMPLEMENT_REFCOUNTING(Factory);
};

TEST(SchemeRegistry, FactoriesAreFoundAsURLsNameThem) {
  using cefrt::FindSchemeHandlerFactory;
  EXPECT_FALSE(cefrt::RegisterSchemeHandlerFactory("app", "", new Factory())) << "closed: nothing is taken";
  cefrt::OpenSchemeHandlerFactories();
  CefRefPtr<CefSchemeHandlerFactory> any = new Factory(), ui = new Factory();
  ASSERT_TRUE(cefrt::RegisterSchemeHandlerFactory("APP", "", any));
  ASSERT_TRUE(cefrt::RegisterSchemeHandlerFactory("app", "UI", ui));
  EXPECT_FALSE(cefrt::RegisterSchemeHandlerFactory("", "", any));
  EXPECT_EQ(FindSchemeHandlerFactory("app", "ui").get(), ui.get());
  EXPECT_EQ(FindSchemeHandlerFactory("App", "Ui").get(), ui.get());
  EXPECT_EQ(FindSchemeHandlerFactory("app", "other").get(), any.get());
  EXPECT_EQ(FindSchemeHandlerFactory("http", "ui").get(), nullptr);
  EXPECT_EQ(cefrt::FactorySchemes(), (std::vector<std::string>{"app", "app"}));
  // A factory for a scheme the engine serves itself does not make its pages the application's own.
  ASSERT_TRUE(cefrt::RegisterSchemeHandlerFactory("HTTP", "", any));
  EXPECT_EQ(cefrt::OwnSchemes(), (std::vector<std::string>{"app", "app"}));
  EXPECT_TRUE(cefrt::IsOwnPage("APP://ui/index.html"));
  EXPECT_FALSE(cefrt::IsOwnPage("http://ui/index.html"));
  EXPECT_FALSE(cefrt::IsOwnPage("ap://ui"));
  EXPECT_FALSE(cefrt::IsOwnPage("null"));
  ASSERT_TRUE(cefrt::RegisterSchemeHandlerFactory("http", "", nullptr));
  ASSERT_TRUE(cefrt::RegisterSchemeHandlerFactory("app", "ui", nullptr));  // removed
  EXPECT_EQ(FindSchemeHandlerFactory("app", "ui").get(), any.get());
  cefrt::SchemeHandlerFactories left = cefrt::CloseSchemeHandlerFactories();
  EXPECT_EQ(left.size(), 1u);
  EXPECT_EQ(FindSchemeHandlerFactory("app", "ui").get(), nullptr);
}

}  // namespace
