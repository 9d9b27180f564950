// The welcome dialog's browser messages, delivered to a page that records its calls.
#include "webhost/bridge/MvCefV8HandlerWelcomeDialog.h"

#include "tests/support/bridge_test_fixture.h"

namespace {

using bridge_test::BridgeRenderer;
using bridge_test::Message;
using bridge_test::TFill;

// Besides the dialog's five page functions, the page defines two that must stay uncalled:
// loadSceneFromJson, which is not in this bridge's table, and a lower-case showloadingprogress,
// which would record a call made under the message's spelling instead of the table's.
const std::string kPage =
    bridge_test::RecordingFunctions({"showLoadingProgress", "FillRecentFilesList", "DoFilePreview", "DoFile3dPreview",
                                     "LoadNewsFrame", "loadSceneFromJson", "showloadingprogress"});

// The filler keeps only the pointer `a`, so the text must outlive it; the rows below pass string
// literals.
TFill Strings1(const char* a) {
  return [=](CefRefPtr<CefListValue> l) { l->SetString(0, a); };
}

using WelcomeDialog = BridgeRenderer;

TEST_F(WelcomeDialog, BrowserMessagesBecomePageCalls) {
  Start(kPage);
  struct Case {
    std::string function;
    TFill entries;
    bool handled;
    std::string calls;  // what the page recorded
  } cases[] = {
      {"showLoadingProgress", {}, true, R"([["showLoadingProgress",true]])"},
      // The function part is compared without letter case; the page's name is always the table's.
      {"showloadingprogress", [](CefRefPtr<CefListValue> l) { l->SetInt(0, 1), l->SetInt(1, 2); }, true,
       R"([["showLoadingProgress",true]])"},
      {"FillRecentFilesList", [](CefRefPtr<CefListValue> l) { l->SetString(0, "[\"a.dwg\"]"), l->SetBool(1, true); },
       true, R"([["FillRecentFilesList",true,"[\"a.dwg\"]",true]])"},
      {"fillrecentfileslist", [](CefRefPtr<CefListValue> l) { l->SetString(0, "x"), l->SetBool(1, false); }, true,
       R"([["FillRecentFilesList",true,"x",false]])"},
      // An entry of another kind is never read as the kind the table states: nothing is called.
      {"FillRecentFilesList", [](CefRefPtr<CefListValue> l) { l->SetInt(0, 5), l->SetString(1, "yes"); }, true, "[]"},
      {"FillRecentFilesList",
       [](CefRefPtr<CefListValue> l) { l->SetString(0, "x"), l->SetBool(1, true), l->SetBool(2, true); }, true, "[]"},
      {"FillRecentFilesList", Strings1("x"), true, "[]"},
      {"DoFilePreview", Strings1("C:\\cad\\house.dwg"), true, R"([["DoFilePreview",true,"C:\\cad\\house.dwg"]])"},
      {"dofilepreview", Strings1("a"), true, R"([["DoFilePreview",true,"a"]])"},
      {"DoFilePreview", {}, true, "[]"},
      {"DoFilePreview", [](CefRefPtr<CefListValue> l) { l->SetString(0, "a"), l->SetString(1, "b"); }, true, "[]"},
      {"DoFile3dPreview", Strings1("b.obj"), true, R"([["DoFile3dPreview",true,"b.obj"]])"},
      {"LoadNewsFrame", Strings1("https://morvia/news"), true, R"([["LoadNewsFrame",true,"https://morvia/news"]])"},
      {"LoadNewsFrame", {}, true, "[]"},
      // Not this bridge's: the 3D viewer's function, a longer function part, an unknown one.
      {"loadSceneFromJson", [](CefRefPtr<CefListValue> l) { l->SetString(0, "{}"), l->SetBool(1, true); }, false, "[]"},
      {"DoFilePreview.x", Strings1("a"), false, "[]"},
      {"NoSuchFunction", {}, false, "[]"},
  };
  for (const Case& c : cases) {
    Run(frame, "calls = [];");
    const std::string name = "TCefV8HandlerWelcomeDialog." + c.function;
    EXPECT_EQ(Deliver(Message(name, c.entries)), c.handled) << name;
    EXPECT_EQ(Json("calls"), c.calls) << name;
  }
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
