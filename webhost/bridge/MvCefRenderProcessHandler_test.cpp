// Registration of the bridges at WebKit's start and the routing of browser messages, as the
// application object raises them.
#include "webhost/bridge/MvCefRenderProcessHandler.h"

#include "webhost/bridge/MvCefV8HandlerThreeJsFrame.h"
#include "webhost/bridge/MvCefV8HandlerWelcomeDialog.h"
#include "tests/support/bridge_test_fixture.h"

namespace {

using bridge_test::BridgeRenderer;
using bridge_test::Message;
using bridge_test::TFill;
using Strings = std::vector<std::string>;

using RenderProcessHandler = BridgeRenderer;

TEST_F(RenderProcessHandler, BothBridgesAndTheSchemeAreRegistered) {
  Start();
  EXPECT_EQ(Json("[Object.keys(ICefNativeEventsWelcomeDialog).length, Object.keys(ICefNativeEventsThreeJsFrame)]"),
            R"([11,["OnEntitySelected","OnEntityTransformed","OnViewSavedAsDataUrl","OnSceneImageReady",)"
            R"("OnToggleDevTools","OnRefreshSceneClick","OnSaveSceneClick","OnOptionsChanged"]])");
  CefTestStart start = CefTestGetStart();
  ASSERT_EQ(start.schemes.size(), 1u);
  EXPECT_EQ(start.schemes[0].first, "app");
  EXPECT_EQ(start.schemes[0].second, 89);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(RenderProcessHandler, MessagesGoToTheBridgeTheirTargetNames) {
  Start(bridge_test::RecordingFunctions({"DoFilePreview", "requestSceneImage", "Bar"}));
  TFill one = [](CefRefPtr<CefListValue> l) { l->SetString(0, "a.dwg"); };
  struct Case {
    std::string name;
    TFill entries;
    bool handled;
    Strings boxes;
    std::string calls;
  } cases[] = {
      {"TCefV8HandlerThreeJsFrame.requestSceneImage", {}, true, {}, R"([["requestSceneImage",true]])"},
      {"tcefv8handlerwelcomedialog.DoFilePreview", one, true, {}, R"([["DoFilePreview",true,"a.dwg"]])"},
      {"TCEFV8HANDLERTHREEJSFRAME.REQUESTSCENEIMAGE", {}, true, {}, R"([["requestSceneImage",true]])"},
      // A bridge's own refusal is not reported.
      {"TCefV8HandlerWelcomeDialog.NoSuchFunction", {}, false, {}, "[]"},
      {"TCefV8HandlerThreeJsFrame.DoFilePreview", one, false, {}, "[]"},
      // A target that names no bridge is.
      {"Foo.Bar", {}, false, {"Unhandled Message : Foo.Bar"}, "[]"},
      {"DoFilePreview", one, false, {"Unhandled Message : DoFilePreview"}, "[]"},
      {"TCefV8HandlerWelcomeDialog", one, false, {"Unhandled Message : TCefV8HandlerWelcomeDialog"}, "[]"},
      {"ICefNativeEventsWelcomeDialog.DoFilePreview",
       one,
       false,
       {"Unhandled Message : ICefNativeEventsWelcomeDialog.DoFilePreview"},
       "[]"},
      {"TCefV8HandlerWelcomeDialogX.DoFilePreview",
       one,
       false,
       {"Unhandled Message : TCefV8HandlerWelcomeDialogX.DoFilePreview"},
       "[]"},
  };
  for (const Case& c : cases) {
    Run(frame, "calls = [];");
    boxes.clear();
    EXPECT_EQ(Deliver(Message(c.name, c.entries)), c.handled) << c.name;
    EXPECT_EQ(boxes, c.boxes) << c.name;
    EXPECT_EQ(Json("calls"), c.calls) << c.name;
  }
}

// A message as the framework might hand over a broken one: no argument list.
class ListlessMessage : public CefProcessMessage {
 public:
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return true; }
  CefRefPtr<CefProcessMessage> Copy() override { return this; }
  CefString GetName() override { return "Foo.Bar"; }
  CefRefPtr<CefListValue> GetArgumentList() override { return nullptr; }
  IMPLEMENT_REFCOUNTING(ListlessMessage);
};

TEST_F(RenderProcessHandler, MessagesWithoutBrowserOrArgumentsAreDroppedSilently) {
  Start();
  bool handled = true;
  RouteBrowserMessage(nullptr, nullptr, PID_BROWSER, Message("Foo.Bar"), handled);
  EXPECT_FALSE(handled);
  handled = true;
  RouteBrowserMessage(browser, frame, PID_BROWSER, nullptr, handled);
  EXPECT_FALSE(handled);
  handled = true;
  RouteBrowserMessage(browser, frame, PID_BROWSER, new ListlessMessage, handled);
  EXPECT_FALSE(handled);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(RenderProcessHandler, ARefusedExtensionIsShownAndTheNextStillRegisters) {
  // Another extension already holds the welcome dialog's name, so the framework refuses it.
  beforeBridges = [] {
    ASSERT_TRUE(CefRegisterExtension("v8/ICefNativeEventsWelcomeDialog", "var taken = 1;", nullptr));
  };
  Start("var ThreeJsViewerDlgEvents = { OnRefreshSceneClick: 0 };");
  EXPECT_EQ(boxes, Strings{"Error Register Extenstion: ICefNativeEventsWelcomeDialog"});
  EXPECT_EQ(Json("[typeof ICefNativeEventsWelcomeDialog, typeof ICefNativeEventsThreeJsFrame.OnEntitySelected]"),
            R"(["undefined","function"])");
  // The page without its extension object binds nothing; the other bridge works.
  Run(frame, "var welcomeDlgEvents = { OnBtnNewFileClick: 0 };");
  EXPECT_TRUE(Deliver(Message("TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg")));
  EXPECT_EQ(Json("welcomeDlgEvents"), R"({})");
  EXPECT_TRUE(Deliver(Message("TCefV8HandlerThreeJsFrame.InitEventListenersThreeJsFrm")));
  Run(frame, "ThreeJsViewerDlgEvents.OnRefreshSceneClick();");
  EXPECT_EQ(Sent(), Strings{"ICefNativeEventsThreeJsFrame.OnRefreshSceneClick[]"});
}

TEST_F(RenderProcessHandler, OutsideARenderProcessBothRegistrationsAreRefused) {
  TCefApplication* renderApp = GlobalCEFApp;
  TCefApplication browserApp;  // never started: no library, no render process
  GlobalCEFApp = &browserApp;
  RegisterBridgeExtensions();
  GlobalCEFApp = renderApp;
  EXPECT_EQ(boxes, (Strings{"Error Register Extenstion: ICefNativeEventsWelcomeDialog",
                            "Error Register Extenstion: ICefNativeEventsThreeJsFrame"}));
}

TEST_F(RenderProcessHandler, AnIndirectInterfaceIsRegisteredUnderTheBareName) {
  bool attempted = false;
  beforeBridges = [&] {
    // The framework takes the first registration of a name: a later attempt under "v8/" is refused,
    // which shows that the indirect interface was offered under that name with an empty description.
    ASSERT_TRUE(CefRegisterExtension("v8/", "var first = 1;", nullptr));
    RegisterBridgeExtension({"ICefNativeEventsMore", "ICefNativeEventsWelcomeDialog", {{"OnMore", {}}}}, nullptr);
    attempted = true;
  };
  Start();
  EXPECT_TRUE(attempted);
  EXPECT_EQ(boxes, Strings{"Error Register Extenstion: "});
  EXPECT_EQ(Json("[typeof ICefNativeEventsMore, first]"), R"(["undefined",1])");
}

}  // namespace
