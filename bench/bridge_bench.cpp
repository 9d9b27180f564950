// The JavaScript bridges against the same work done straight through the engine:
//  1. native events per second: the page raises ICefNativeEventsThreeJsFrame.OnEntitySelected
//     through the extension (the bridge builds and sends a process message), against the page
//     calling a bare native function whose handler does nothing;
//  2. browser-message page calls per second: "TCefV8HandlerThreeJsFrame.loadSceneFromJson" routed
//     to the page, against C++ entering the context and calling the page function itself;
//  3. one 50 MB "loadSceneFromBinaryData", against a 50 MB memcpy (into warm memory, and into
//     freshly allocated memory as the page's new buffer is).
// Best of several rounds each. Prints each rate and the ratio bridge / direct (time ratio for 3).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cef/cef_test_support.h"
#include "platform/cefcomponent/cef_application.h"
#include "webhost/bridge/MvCefRenderProcessHandler.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class Work>
double BestSeconds(int rounds, Work work) {
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

class Nothing : public CefV8Handler {
 public:
  bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&,
               CefString&) override {
    return true;
  }
  IMPLEMENT_REFCOUNTING(Nothing);
};

void Script(CefRefPtr<CefFrame> frame, const std::string& code) {
  CefString error;
  if (!CefTestRunScript(frame, code, &error)) {
    std::fprintf(stderr, "script failed: %s\n", error.c_str());
    std::exit(1);
  }
}

}  // namespace

int main() {
  TCefApplication app;
  app.SetFrameworkDirPath(MORVIA_BIN_DIR "/cefLib");
  GlobalCEFApp = &app;
  app.OnWebKitInitialized = [] {
    RegisterBridgeExtensions();
    CefRegisterExtension("v8/direct",
                         "var Direct = {}; (function() { Direct.OnEntitySelected = function(uuid, Addr, AddToSelection)"
                         " { native function DirectCall(); return DirectCall(uuid, Addr, AddToSelection); }; })();",
                         new Nothing);
  };
  app.OnProcessMessageReceived = RouteBrowserMessage;
  if (!app.StartRendererForTesting({"renderer", "--type=renderer"})) {
    std::fprintf(stderr, "no framework library in %s/cefLib\n", MORVIA_BIN_DIR);
    return 1;
  }
  CefRefPtr<CefBrowser> browser = CefTestCreateBrowser("app://ui/viewer.html");
  CefRefPtr<CefFrame> frame = browser->GetMainFrame();
  Script(frame,
         "var scenes = 0, kept = 0;"
         "function loadSceneFromJson(text, fit) { scenes += text.length; }"
         "function loadSceneFromBinaryData(buffer, kind, fit) { kept = buffer.byteLength; }");

  // 1. Native events.
  const int kEvents = 100000, kBatch = 10000;
  auto raise = [&](const char* object) {
    for (int done = 0; done < kEvents; done += kBatch) {
      Script(frame, std::string("for (let i = 0; i < ") + std::to_string(kBatch) + "; ++i) " + object +
                        ".OnEntitySelected('3f2a-uuid', i, (i & 1) == 0);");
      CefTestTakeSentMessages();  // what the browser would take off the wire
    }
  };
  const double bridgeEvents = BestSeconds(5, [&] { raise("ICefNativeEventsThreeJsFrame"); });
  const double directEvents = BestSeconds(5, [&] { raise("Direct"); });
  std::printf("native events:  bridge %.0f/s, direct %.0f/s, ratio %.2f\n", kEvents / bridgeEvents,
              kEvents / directEvents, (kEvents / bridgeEvents) / (kEvents / directEvents));

  // 2. Browser-message page calls.
  const int kCalls = 100000;
  const std::string scene = "{\"object\":{\"uuid\":\"3f2a\",\"type\":\"Mesh\"}}";
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("TCefV8HandlerThreeJsFrame.loadSceneFromJson");
  message->GetArgumentList()->SetString(0, scene);
  message->GetArgumentList()->SetBool(1, true);
  const double bridgeCalls = BestSeconds(5, [&] {
    bool handled = false;
    for (int i = 0; i < kCalls; ++i) RouteBrowserMessage(browser, frame, PID_BROWSER, message, handled);
  });
  const double directCalls = BestSeconds(5, [&] {
    CefRefPtr<CefV8Context> context = frame->GetV8Context();
    for (int i = 0; i < kCalls; ++i) {
      context->Enter();
      CefRefPtr<CefV8Value> function = context->GetGlobal()->GetValue("loadSceneFromJson");
      function->ExecuteFunction(nullptr, {CefV8Value::CreateString(scene), CefV8Value::CreateBool(true)});
      context->Exit();
    }
  });
  std::printf("page calls:     bridge %.0f/s, direct %.0f/s, ratio %.2f\n", kCalls / bridgeCalls, kCalls / directCalls,
              (kCalls / bridgeCalls) / (kCalls / directCalls));

  // 3. 50 MB of scene bytes.
  const size_t kBytes = 50u << 20;
  std::vector<char> bytes(kBytes);
  for (size_t i = 0; i < kBytes; ++i) bytes[i] = char(i * 131);
  CefRefPtr<CefProcessMessage> binary = CefProcessMessage::Create("TCefV8HandlerThreeJsFrame.loadSceneFromBinaryData");
  binary->GetArgumentList()->SetBinary(0, CefBinaryValue::Create(bytes.data(), bytes.size()));
  binary->GetArgumentList()->SetString(1, "glb");
  binary->GetArgumentList()->SetBool(2, true);
  double bridgeBinary = 1e9;
  for (int r = 0; r < 5; ++r) {
    bool handled = false;
    auto start = Clock::now();
    RouteBrowserMessage(browser, frame, PID_BROWSER, binary, handled);
    bridgeBinary = std::min(bridgeBinary, std::chrono::duration<double>(Clock::now() - start).count());
    CefTestCollectGarbage();  // the page kept only the length: the buffer goes, outside the timing
  }
  std::vector<char> target(kBytes);
  const double copy = BestSeconds(5, [&] { std::memcpy(target.data(), bytes.data(), kBytes); });
  // The page gets new memory each time, and on a virtual machine faulting in fresh pages costs more
  // than the copy itself: the same copy into freshly allocated memory shows what is left for the bridge.
  int sink = 0;
  const double freshCopy = BestSeconds(5, [&] {
    char* fresh = static_cast<char*>(std::malloc(kBytes));
    std::memcpy(fresh, bytes.data(), kBytes);
    sink += fresh[kBytes / 2];
    std::free(fresh);
  });
  std::printf(
      "50 MB scene:    bridge %.1f ms, memcpy %.1f ms (ratio %.2f), memcpy to fresh memory %.1f ms"
      " (ratio %.2f) [%d]\n",
      bridgeBinary * 1e3, copy * 1e3, bridgeBinary / copy, freshCopy * 1e3, bridgeBinary / freshCopy,
      int(target[kBytes - 1]) + sink);

  CefTestReset();
  GlobalCEFApp = nullptr;
  return 0;
}
