#pragma once
// A render process's side in this test process, started through the application object with the
// bridges bound as the loader binds them, and one browser on a page of the product.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cef/cef_test_support.h"
#include "platform/cefcomponent/cef_application.h"
#include "platform/desktop/desktop.h"
#include "webhost/bridge/MvCefRenderProcessHandler.h"
#include "webhost/scheme/MvCefAppSchemeHandler.h"

namespace bridge_test {

// The process's application object, kept for the whole test program: the framework library and its
// engine are loaded once.
inline TCefApplication& App() {
  static TCefApplication* app = [] {
    auto* a = new TCefApplication;
    a->SetFrameworkDirPath(MORVIA_BIN_DIR "/cefLib");
    GlobalCEFApp = a;
    return a;
  }();
  return *app;
}

// "name[string "a", int 7, bool true, double 7.5, null]": a message as the other side reads it.
inline std::string Describe(const CefRefPtr<CefProcessMessage>& message) {
  std::string text = message->GetName().ToString() + "[";
  CefRefPtr<CefListValue> list = message->GetArgumentList();
  for (size_t i = 0; i < list->GetSize(); ++i) {
    if (i) text += ", ";
    switch (list->GetType(i)) {
      case VTYPE_STRING: text += "string \"" + list->GetString(i).ToString() + "\""; break;
      case VTYPE_INT: text += "int " + std::to_string(list->GetInt(i)); break;
      case VTYPE_BOOL: text += list->GetBool(i) ? "bool true" : "bool false"; break;
      case VTYPE_DOUBLE: {
        std::ostringstream number;
        number << list->GetDouble(i);
        text += "double " + number.str();
        break;
      }
      case VTYPE_NULL: text += "null"; break;
      default: text += "other"; break;
    }
  }
  return text + "]";
}

using TFill = std::function<void(CefRefPtr<CefListValue>)>;

inline CefRefPtr<CefProcessMessage> Message(const std::string& name, const TFill& fill = {}) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
  if (fill) fill(message->GetArgumentList());
  return message;
}

// Page script that records every call of the named global functions in `calls`, as
// [name, thisIsGlobal, ...arguments].
inline std::string RecordingFunctions(const std::vector<std::string>& names) {
  std::string script = "var calls = [];\n";
  for (const std::string& name : names)
    script += "function " + name + "() { calls.push(['" + name + "', this === globalThis, ...arguments]); }\n";
  return script;
}

class BridgeRenderer : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop::SetMessageBoxHook([this](const std::string& text) { boxes.push_back(text); });
    CefTestReset();
    App().OnWebKitInitialized = [this] {
      if (beforeBridges) beforeBridges();
      RegisterBridgeExtensions();
    };
    App().OnProcessMessageReceived = RouteBrowserMessage;
    App().OnRegCustomSchemes = RegisterAppScheme;
  }
  void TearDown() override {
    browser = nullptr;
    frame = nullptr;
    CefTestReset();
    desktop::SetMessageBoxHook(nullptr);
  }

  // Starts the render side (WebKit's start registers the bridges) and loads a page running `script`.
  void Start(const std::string& script = "") {
    ASSERT_TRUE(App().StartRendererForTesting({"renderer", "--type=renderer"}));
    browser = CefTestCreateBrowser("app://ui/index.html");
    ASSERT_NE(browser, nullptr);
    frame = browser->GetMainFrame();
    Run(frame, script);
  }
  void Run(CefRefPtr<CefFrame> in, const std::string& script) {
    CefString error;
    ASSERT_TRUE(CefTestRunScript(in, script, &error)) << error.ToString() << "\n" << script;
  }
  // The value of a JavaScript expression in the main frame, as JSON (array buffers as their bytes).
  std::string Json(const std::string& expression) {
    CefRefPtr<CefV8Context> context = frame->GetV8Context();
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    const std::string code = "JSON.stringify(" + expression +
                             ", (k, v) => v instanceof ArrayBuffer ? {bytes: Array.from(new Uint8Array(v))} : v)";
    if (!context->Eval(code, "test.js", 1, result, exception))
      return "exception: " + exception->GetMessage().ToString();
    return result->IsString() ? result->GetStringValue().ToString() : "undefined";
  }
  bool Deliver(CefRefPtr<CefProcessMessage> message) { return CefTestDeliverMessage(browser, message); }
  // The messages the page sent since the last call, described.
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const CefTestSentMessage& sent : CefTestTakeSentMessages()) out.push_back(Describe(sent.message));
    return out;
  }

  std::function<void()> beforeBridges;  // runs at WebKit's start before the bridges register
  std::vector<std::string> boxes;       // message box texts shown
  CefRefPtr<CefBrowser> browser;
  CefRefPtr<CefFrame> frame;
};

}  // namespace bridge_test
