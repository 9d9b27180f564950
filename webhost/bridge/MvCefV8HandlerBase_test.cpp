// The page-to-host direction both bridges share, seen from a page: native calls becoming process
// messages. The welcome dialog's interface serves as the vehicle.
#include "webhost/bridge/MvCefV8HandlerBase.h"

#include "webhost/bridge/MvCefV8HandlerWelcomeDialog.h"
#include "tests/support/bridge_test_fixture.h"

namespace {

using bridge_test::BridgeRenderer;
using bridge_test::Message;
using Strings = std::vector<std::string>;

using NativeEvents = BridgeRenderer;

// Each value passes through the extension's function and the handler, and the message sent shows
// the kind chosen for it. Integral numbers within 32 bits become ints, so 7.0 equals 7, while
// 2147483648 is one past the largest int and becomes a double. Negative zero stays a double,
// because an int cannot hold its sign. new Number(3) is an object, not a number, and becomes null.
TEST_F(NativeEvents, PageValuesBecomeEntriesByTheirKind) {
  Start();
  struct Case {
    std::string argument, entry;
  } cases[] = {
      {"7", "int 7"},
      {"7.0", "int 7"},
      {"-2147483648", "int -2147483648"},
      {"7.5", "double 7.5"},
      {"2147483648", "double 2.14748e+09"},
      {"-0", "double -0"},
      {"true", "bool true"},
      {"'7'", "string \"7\""},
      {"''", "string \"\""},
      {"'Grüße'", "string \"Grüße\""},
      {"null", "null"},
      {"undefined", "null"},
      {"{}", "null"},
      {"[1]", "null"},
      {"function() {}", "null"},
      {"new Date(0)", "null"},
      {"new Number(3)", "null"},
  };
  for (const Case& c : cases) {
    Run(frame, "ICefNativeEventsWelcomeDialog.OnListItemFileClick(" + c.argument + ");");
    // Comparing with a single message in each pass relies on Sent() returning only what was sent
    // since its last call.
    EXPECT_EQ(Sent(), Strings{"ICefNativeEventsWelcomeDialog.OnListItemFileClick[" + c.entry + "]"}) << c.argument;
  }
}

// The extension's function forwards exactly its declared parameters: an extra argument is lost
// there, and a missing one arrives as undefined and becomes null. The declared type takes no part
// in the conversion, so 4294967296 travels as a double although Addr is declared "Integer".
TEST_F(NativeEvents, EachDeclaredParameterGivesOneEntry) {
  Start();
  struct Case {
    std::string call, message;
  } cases[] = {
      {"ICefNativeEventsWelcomeDialog.OnBtnQuitProgramClick()",
       "ICefNativeEventsWelcomeDialog.OnBtnQuitProgramClick[]"},
      {"ICefNativeEventsWelcomeDialog.OnBtnNewFileClick('extra')", "ICefNativeEventsWelcomeDialog.OnBtnNewFileClick[]"},
      {"ICefNativeEventsWelcomeDialog.OnMenuFileChangeDisplayClick()",
       "ICefNativeEventsWelcomeDialog.OnMenuFileChangeDisplayClick[null]"},
      {"ICefNativeEventsWelcomeDialog.OnMenuFileChangeDisplayClick(true)",
       "ICefNativeEventsWelcomeDialog.OnMenuFileChangeDisplayClick[bool true]"},
      {"ICefNativeEventsWelcomeDialog.OnListItemFileDblClick('a.dwg', 'b')",
       "ICefNativeEventsWelcomeDialog.OnListItemFileDblClick[string \"a.dwg\"]"},
      {"ICefNativeEventsThreeJsFrame.OnEntitySelected('id1', 7, true)",
       "ICefNativeEventsThreeJsFrame.OnEntitySelected[string \"id1\", int 7, bool true]"},
      {"ICefNativeEventsThreeJsFrame.OnEntitySelected('id1', 7)",
       "ICefNativeEventsThreeJsFrame.OnEntitySelected[string \"id1\", int 7, null]"},
      {"ICefNativeEventsThreeJsFrame.OnEntityTransformed('u', 4294967296, '[1,0]')",
       "ICefNativeEventsThreeJsFrame.OnEntityTransformed[string \"u\", double 4.29497e+09, string \"[1,0]\"]"},
      {"ICefNativeEventsThreeJsFrame.OnToggleDevTools(1, 2)", "ICefNativeEventsThreeJsFrame.OnToggleDevTools[]"},
  };
  for (const Case& c : cases) {
    Run(frame, c.call + ";");
    EXPECT_EQ(Sent(), Strings{c.message}) << c.call;
  }
}

// The bridge's own check, whatever reaches its native functions: the declared entries, no more and
// no fewer, and nothing for a name the interface does not declare.
TEST_F(NativeEvents, TheHandlerSendsExactlyTheDeclaredEntries) {
  Start();
  // Calling Execute directly goes around the extension's script, which would already have fitted
  // the arguments to the declaration.
  CefRefPtr<CefV8Handler> handler = new TCefV8HandlerWelcomeDialog;
  // SendNativeEvent takes the sending frame from the current context; without Enter there would be
  // no frame and nothing would be sent. The Exit below balances it.
  ASSERT_TRUE(frame->GetV8Context()->Enter());
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  auto text = [](const char* s) { return CefV8Value::CreateString(s); };
  handler->Execute("OnListItemFileDblClick", nullptr, {text("a"), text("b"), text("c")}, retval, exception);
  handler->Execute("OnMenuFileChangeDisplayClick", nullptr, {}, retval, exception);
  handler->Execute("OnBtnQuitProgramClick", nullptr, {text("x")}, retval, exception);
  // Undeclared, so it sends nothing: four calls give the three messages expected below.
  handler->Execute("NoSuchEvent", nullptr, {text("x")}, retval, exception);
  frame->GetV8Context()->Exit();
  EXPECT_EQ(Sent(), (Strings{"ICefNativeEventsWelcomeDialog.OnListItemFileDblClick[string \"a\"]",
                             "ICefNativeEventsWelcomeDialog.OnMenuFileChangeDisplayClick[null]",
                             "ICefNativeEventsWelcomeDialog.OnBtnQuitProgramClick[]"}));
}

// The native declaration is local to its wrapper, so the page finds no global OnBtnNewFileClick.
// The wrapper returns what the native call gives, which is undefined because the handler sets no
// return value.
TEST_F(NativeEvents, ThePageGetsUndefinedAndNoNativeFunctionOfItsOwn) {
  Start("var result = ICefNativeEventsWelcomeDialog.OnBtnNewFileClick();");
  EXPECT_EQ(Json("[typeof result, typeof OnBtnNewFileClick, Object.keys(ICefNativeEventsWelcomeDialog).length,"
                 " typeof __cefNative, typeof __cefExtensionScope]"),
            "[\"undefined\",\"undefined\",11,\"undefined\",\"undefined\"]");
  EXPECT_EQ(Sent(), Strings{"ICefNativeEventsWelcomeDialog.OnBtnNewFileClick[]"});
}

TEST_F(NativeEvents, TheMessageLeavesFromTheCallingFrame) {
  Start();
  CefRefPtr<CefFrame> news = CefTestCreateSubFrame(browser, "news");
  ASSERT_NE(news, nullptr);
  Run(news, "ICefNativeEventsWelcomeDialog.OnMenuFileOpenClick('sub.dwg');");
  Run(frame, "ICefNativeEventsWelcomeDialog.OnMenuFileOpenClick('main.dwg');");
  // Taken as records, since the text from Sent() does not tell which frame a message left from.
  std::vector<CefTestSentMessage> sent = CefTestTakeSentMessages();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].frame->GetName(), "news");
  EXPECT_EQ(sent[0].message->GetArgumentList()->GetString(0), "sub.dwg");
  EXPECT_TRUE(sent[1].frame->IsMain());
}

// Writing starts at the list's current size, so "first" keeps index 0 and the new entries take 1
// to 3. CreateDouble(3) ends as an int because IsInt is asked before IsDouble.
TEST_F(NativeEvents, ArgumentsAreAppendedAfterExistingEntries) {
  Start();
  ASSERT_TRUE(frame->GetV8Context()->Enter());
  CefRefPtr<CefProcessMessage> message = Message("m", [](CefRefPtr<CefListValue> l) { l->SetString(0, "first"); });
  V8ArgumentsToList({CefV8Value::CreateDouble(3), CefV8Value::CreateUndefined(), CefV8Value::CreateBool(false)},
                    message);
  frame->GetV8Context()->Exit();
  EXPECT_EQ(bridge_test::Describe(message), "m[string \"first\", int 3, null, bool false]");
}

}  // namespace
