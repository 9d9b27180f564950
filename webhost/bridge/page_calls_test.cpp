// The host-to-page direction both bridges share, seen from a page: browser messages becoming calls
// of the page's functions, and the binding of the page's event object, in the main frame. The
// welcome dialog's and the 3D viewer's bridges serve as the vehicles.
#include "webhost/bridge/page_calls.h"

#include <functional>
#include <string>
#include <vector>

#include "tests/support/bridge_test_fixture.h"

namespace {

using bridge_test::BridgeRenderer;
using bridge_test::Message;
using Strings = std::vector<std::string>;

// The extension is the text after the last point, its letter case kept, and it is empty when a "\"
// or ":" comes after that point. So "C:.glb" gives "glb", its colon standing before the point,
// while "x.glb:stream" gives nothing.
TEST(SceneFileExtension, AfterTheLastPointWhenNoSeparatorFollows) {
  struct Case {
    std::string path, extension;
  } cases[] = {
      {"C:\\models\\house.OBJ", "OBJ"},
      {"C:\\models.old\\house", ""},
      {"C:\\models\\house.", ""},
      {"house.tar.gz", "gz"},
      {"/srv/models.v2/house", "v2/house"},  // "/" is no separator on this path
      {"C:house", ""},
      {"C:.glb", "glb"},
      {"x.glb:stream", ""},
      {".gltf", "gltf"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SceneFileExtension(c.path), c.extension) << c.path;
}

using PageCalls = BridgeRenderer;

TEST_F(PageCalls, OnlyAGlobalFunctionIsCalledAndItsExceptionStaysInThePage) {
  // The hand-written function records its call before it throws, so the record proves that it ran
  // and that the exception came afterwards.
  Start(bridge_test::RecordingFunctions({"DoFilePreview"}) +
        "var LoadNewsFrame = 'not a function';\n"
        "function DoFile3dPreview(name) { calls.push(['3d', name]); throw new Error('page fault'); }\n");
  // True here does not mean that a function ran: the global is a string, and the message still
  // counts as handled.
  EXPECT_TRUE(Deliver(Message("TCefV8HandlerWelcomeDialog.LoadNewsFrame",
                              [](CefRefPtr<CefListValue> l) { l->SetString(0, "https://news"); })));
  EXPECT_TRUE(Deliver(Message("TCefV8HandlerWelcomeDialog.DoFile3dPreview",
                              [](CefRefPtr<CefListValue> l) { l->SetString(0, "a.dwg"); })));
  EXPECT_TRUE(Deliver(Message("TCefV8HandlerWelcomeDialog.showLoadingProgress")));  // not defined by the page
  // Sent last on purpose: a page function that threw and one that is missing must not keep later
  // messages from their functions.
  EXPECT_TRUE(Deliver(Message("TCefV8HandlerWelcomeDialog.DoFilePreview",
                              [](CefRefPtr<CefListValue> l) { l->SetString(0, "b.dwg"); })));
  EXPECT_EQ(Json("calls"), R"([["3d","a.dwg"],["DoFilePreview",true,"b.dwg"]])");
  EXPECT_EQ(Json("LoadNewsFrame"), R"("not a function")");
}

// A host message that cannot reach its page function says why on the page's console, which the host
// hears: no such function, a function that throws, entries that do not fit (their count, or a kind
// that would have been read as another). Entries are never read as another kind.
TEST_F(PageCalls, AMessageThatGoesWrongSaysWhyOnTheConsole) {
  // The page's console is swapped for an object that collects the error texts in a global array,
  // where the test can read them back as JSON.
  Start(bridge_test::RecordingFunctions({"DoFilePreview", "updateCameraView", "loadSceneFromDisk"}) +
        "var errors = []; console = { error: (text) => errors.push(text) };\n"
        "var LoadNewsFrame = 'not a function';\n"
        "function DoFile3dPreview(name) { throw new TypeError('no model ' + name); }\n");
  using L = CefRefPtr<CefListValue>;
  const struct {
    const char* name;
    std::function<void(L)> entries;
    const char* error;  // empty: delivered
  } cases[] = {
      {"TCefV8HandlerWelcomeDialog.LoadNewsFrame", [](L l) { l->SetString(0, "https://news"); },
       "the page has no function LoadNewsFrame for TCefV8HandlerWelcomeDialog.LoadNewsFrame"},
      {"TCefV8HandlerWelcomeDialog.DoFile3dPreview", [](L l) { l->SetString(0, "a.obj"); },
       "the page function DoFile3dPreview threw: TypeError: no model a.obj"},
      {"TCefV8HandlerWelcomeDialog.DoFilePreview", [](L l) { l->SetInt(0, 42); },
       "TCefV8HandlerWelcomeDialog.DoFilePreview takes 1 entry: string (got 1 entry: int): it was not delivered"},
      {"TCefV8HandlerThreeJsFrame.loadSceneFromDisk",
       [](L l) { l->SetString(0, "a.obj"), l->SetString(1, "obj"), l->SetBool(2, true); },
       "TCefV8HandlerThreeJsFrame.loadSceneFromDisk takes 2 entries: string, bool (got 3 entries: string, string, "
       "bool): it was not delivered"},
      // A whole number is a number: an int stands in for a double.
      {"TCefV8HandlerThreeJsFrame.updateCameraView",
       [](L l) { l->SetInt(0, 1), l->SetDouble(1, 0.5), l->SetInt(2, 0); }, ""},
  };
  for (const auto& c : cases) {
    // Both arrays start empty for each row, so a text or call left by an earlier row cannot
    // satisfy this one.
    Run(frame, "errors = []; calls = [];");
    EXPECT_TRUE(Deliver(Message(c.name, c.entries))) << c.name;
    const std::string errors = Json("errors");
    // The first character is zero only for an empty text, so this branch takes the rows that
    // expect an error.
    if (*c.error) {
      // A substring search, because `errors` is the JSON text of the whole array. JSON escapes
      // quotes and backslashes, so an expected text containing either would not be found as
      // written.
      EXPECT_NE(errors.find(c.error), std::string::npos) << c.name << ": " << errors;
      // For the refused rows this shows that no function ran. DoFile3dPreview does run, but here
      // it throws without recording anything.
      EXPECT_EQ(Json("calls"), "[]") << c.name;
    } else {
      EXPECT_EQ(errors, "[]") << c.name;
      EXPECT_EQ(Json("calls.length"), "1") << c.name;
    }
  }
}

// Both frames run the same script, so each has its own DoFilePreview and its own `calls`, and the
// record shows which frame was called.
TEST_F(PageCalls, TheMainFrameIsCalledWhicheverFrameTheMessageNames) {
  const std::string script = bridge_test::RecordingFunctions({"DoFilePreview"});
  Start(script);
  CefRefPtr<CefFrame> news = CefTestCreateSubFrame(browser, "news");
  Run(news, script);
  // Delivered without the fixture's Deliver so that the sub-frame can be given as the message's
  // frame.
  EXPECT_TRUE(CefTestDeliverMessage(
      browser,
      Message("TCefV8HandlerWelcomeDialog.DoFilePreview", [](CefRefPtr<CefListValue> l) { l->SetString(0, "x"); }),
      news));
  EXPECT_EQ(Json("calls"), R"([["DoFilePreview",true,"x"]])");
  CefRefPtr<CefV8Value> subCalls;
  CefRefPtr<CefV8Exception> exception;
  // The sub-frame's array has to be read in its own context. The assertion ends the test if that
  // fails, before the result is used.
  ASSERT_TRUE(news->GetV8Context()->Eval("calls.length", "t.js", 1, subCalls, exception));
  EXPECT_EQ(subCalls->GetIntValue(), 0);
}

using Binding = BridgeRenderer;

// What the keys hold beforehand does not matter: null and 1 are both replaced by the event's
// function.
TEST_F(Binding, ThePageKeysChooseTheEventsAndUnknownKeysBecomeUndefined) {
  Start("var welcomeDlgEvents = { OnBtnNewFileClick: null, OnListItemFileDblClick: 1, NoSuchEvent: () => 1 };");
  EXPECT_TRUE(Deliver(Message("TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg")));
  // "in" and typeof are both needed for NoSuchEvent: together they tell a key kept with the value
  // undefined from one that was removed. The last entry shows that an event the page did not list
  // is not added.
  EXPECT_EQ(Json("[welcomeDlgEvents.OnBtnNewFileClick === ICefNativeEventsWelcomeDialog.OnBtnNewFileClick,"
                 " 'NoSuchEvent' in welcomeDlgEvents, typeof welcomeDlgEvents.NoSuchEvent,"
                 " Object.keys(welcomeDlgEvents), typeof welcomeDlgEvents.OnBtnQuitProgramClick]"),
            R"([true,true,"undefined",["OnBtnNewFileClick","OnListItemFileDblClick","NoSuchEvent"],"undefined"])");
  // Calling the bound function sends the host one message, named after the native object and the
  // event, with the argument as a string entry.
  Run(frame, "welcomeDlgEvents.OnListItemFileDblClick('house.dwg');");
  EXPECT_EQ(Sent(), Strings{"ICefNativeEventsWelcomeDialog.OnListItemFileDblClick[string \"house.dwg\"]"});
}

TEST_F(Binding, APageWithoutAnEventObjectGetsNothing) {
  // Two ways of having no event object: welcomeDlgEvents is never declared, and
  // ThreeJsViewerDlgEvents is a number.
  Start("var ThreeJsViewerDlgEvents = 42;");
  EXPECT_TRUE(Deliver(Message("TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg",
                              [](CefRefPtr<CefListValue> l) { l->SetInt(0, 1); })));
  EXPECT_TRUE(Deliver(Message("TCefV8HandlerThreeJsFrame.InitEventListenersThreeJsFrm")));
  // typeof gives "undefined" for an undeclared name instead of throwing, so one expression can
  // check both. The number must come through unchanged.
  EXPECT_EQ(Json("[typeof welcomeDlgEvents, ThreeJsViewerDlgEvents]"), R"(["undefined",42])");
}

TEST_F(Binding, OnlyTheMainFramesObjectIsBound) {
  // Starting from 0 makes a bound key, which becomes a function, easy to tell from an untouched
  // one.
  const std::string script = "var ThreeJsViewerDlgEvents = { OnToggleDevTools: 0 };";
  Start(script);
  CefRefPtr<CefFrame> viewer = CefTestCreateSubFrame(browser, "viewer");
  Run(viewer, script);
  EXPECT_TRUE(
      CefTestDeliverMessage(browser, Message("TCefV8HandlerThreeJsFrame.InitEventListenersThreeJsFrm"), viewer));
  EXPECT_EQ(Json("typeof ThreeJsViewerDlgEvents.OnToggleDevTools"), R"("function")");
  // Checked inside the sub-frame, whose object is separate from the main frame's: the key must
  // still be 0, or the script throws.
  Run(viewer, "if (ThreeJsViewerDlgEvents.OnToggleDevTools !== 0) throw new Error('sub-frame bound');");
}

}  // namespace
