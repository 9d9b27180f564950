#include "platform/cef/runtime/browser/browser_process.h"

#include <mutex>

#include "platform/cef/runtime/browser/scheme_registry.h"
#include "platform/cef/runtime/browser/ui_loop.h"
#include "platform/cef/runtime/browser/view_browser.h"
#include "platform/cef/runtime/browser/web_engine.h"
#include "platform/cef/runtime/browser/web_scheme.h"
#include "platform/cef/runtime/common/process.h"

namespace cefrt {
namespace {

struct BrowserState {
  std::mutex mutex;
  bool initialized = false;
  CefRefPtr<CefApp> app;
};

BrowserState& State() {
  static BrowserState* state = new BrowserState();  // lives until the process ends
  return *state;
}

}  // namespace

bool Initialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application) {
  BrowserState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.initialized) return false;
    state.initialized = true;
    state.app = application;
  }
  MarkThread(TID_UI);
  OpenSchemeHandlerFactories();
  StartProcess(ArgvOf(args), "", settings, application);
  PrepareWebEngine(RegisterWebSchemes);
  CefRefPtr<CefBrowserProcessHandler> handler = application ? application->GetBrowserProcessHandler() : nullptr;
  if (handler) handler->OnContextInitialized();
  return true;
}

void Shutdown() {
  BrowserState& state = State();
  SchemeHandlerFactories factories;
  CefRefPtr<CefApp> app;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.initialized) return;
    state.initialized = false;
    app = state.app;
    state.app = nullptr;
  }
  factories = CloseSchemeHandlerFactories();
  // Released at the end, outside any lock: their destructors may call back into the framework.
  // Browsers the host left open are closed, so no render process outlives the framework.
  CloseAllViewBrowsers();
  StopWebEngine();
  UiLoop::Get().Clear();
}

bool BrowserRunning() {
  BrowserState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.initialized;
}

}  // namespace cefrt
