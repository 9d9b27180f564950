// The runtime library's entry table, which the API wrapper calls through: the one place that binds
// the browser's part, the render process's part and what both share, as a program's main does.
#include "platform/cef/wrapper/entry_table.h"
#include "platform/cef/runtime/browser/browser_process.h"
#include "platform/cef/runtime/browser/scheme_registry.h"
#include "platform/cef/runtime/browser/ui_loop.h"
#include "platform/cef/runtime/browser/drops.h"
#include "platform/cef/runtime/browser/view_browser.h"
#include "platform/cef/runtime/browser/web_engine.h"
#include "platform/cef/runtime/browser/web_scheme.h"
#include "platform/cef/runtime/common/command_line.h"
#include "platform/cef/runtime/common/net.h"
#include "platform/cef/runtime/common/process.h"
#include "platform/cef/runtime/common/values.h"
#include "platform/cef/runtime/common/wire.h"
#include "platform/cef/runtime/renderer/engine.h"
#include "platform/cef/runtime/renderer/render_process.h"
#include "platform/cef/runtime/renderer/v8_context.h"
#include "platform/cef/runtime/renderer/v8_value.h"

namespace cefrt {
namespace {

// ExecuteProcess sits in common/, which may not include renderer/, so the render process's main
// function is handed to it here as an argument.
int ExecuteAnyProcess(const CefMainArgs& args, CefRefPtr<CefApp> application) {
  return ExecuteProcess(args, application, RunRenderProcess);
}

bool RegisterExtension(const CefString& name, const CefString& code, CefRefPtr<CefV8Handler> handler) {
  // Get creates the engine on first use and ties it to the calling thread, so the first
  // registration decides which thread may use it; from another thread this returns false.
  Engine* engine = Engine::Get();
  return engine && engine->RegisterExtension(name, code, handler);
}

CefRefPtr<CefV8Context> CurrentContext() {
  // Existing never starts an engine: a query before first use, or from a foreign thread, yields
  // null without claiming the thread.
  Engine* engine = Engine::Existing();
  return engine ? engine->CurrentContext() : nullptr;
}

CefRefPtr<CefV8Context> EnteredContext() {
  Engine* engine = Engine::Existing();
  // Unlike CurrentContext, this skips running native calls and counts only contexts that were
  // explicitly entered.
  return engine ? engine->EnteredContext() : nullptr;
}

CefRefPtr<CefBrowser> CreateBrowserSync(const CefWindowInfo& window, CefRefPtr<CefClient> client,
                                        const CefString& url) {
  if (!BrowserRunning() || url.empty()) return nullptr;
  // The temporary reference from Create lasts until the returned one has taken its own, so passing
  // the raw pointer through the conditional does not drop the browser.
  return CurrentlyOn(TID_UI) ? ViewBrowser::Create(client, url, window.width, window.height).get() : nullptr;
}

bool RegisterFactory(const CefString& scheme, const CefString& domain, CefRefPtr<CefSchemeHandlerFactory> factory) {
  // A refused registration stops here, so pages are never offered its scheme. A null factory that
  // is accepted adds no scheme either.
  if (!RegisterSchemeHandlerFactory(scheme, domain, factory)) return false;
  // A scheme with a factory is served to pages, as a custom scheme is.
  if (factory) {
    // The posted lambda may run after this call has returned, so it captures its own copy of the
    // name, not the caller's reference.
    std::string name = scheme;
    // AddWebScheme runs on the UI thread; from elsewhere, true can come back before the scheme has
    // been added.
    if (CurrentlyOn(TID_UI))
      AddWebScheme(name);
    else
      UiLoop::Get().Post([name] { AddWebScheme(name); });
  }
  return true;
}

bool PostTask(CefThreadId threadId, CefRefPtr<CefTask> task, int64_t delayMs) {
  // False means nothing was queued and the task will not run.
  if (threadId != TID_UI || !task || !BrowserRunning()) return false;
  // The captured reference keeps the task alive until the loop has run it.
  UiLoop::Get().Post([task] { task->Execute(); }, delayMs);
  return true;
}

// Filled by position, so the order must match the fields of CefEntryTable. Neighbours with the
// same signature, such as MakeUndefined and MakeNull, could be swapped without a compile error.
const CefEntryTable kEntries = {
    kCefEntryTableVersion,
    sizeof(CefEntryTable),
    ExecuteAnyProcess,
    Initialize,
    Shutdown,
    CurrentlyOn,
    CreateBrowserSync,
    [] { UiLoop::Get().Run(); },
    [] { UiLoop::Get().Quit(); },
    [] { UiLoop::Get().DoWork(); },
    PostTask,
    RegisterExtension,
    RegisterFactory,
    ClearSchemeHandlerFactories,
    [] { return CefRefPtr<CefCommandLine>(new CommandLine()); },
    GlobalCommandLine,
    [] { return CefRefPtr<CefRequest>(new Request()); },
    [] { return CefRefPtr<CefResponse>(new Response()); },
    NewMessage,
    [] { return CefRefPtr<CefListValue>(new ListValue()); },
    [](const void* data, size_t size) { return CefRefPtr<CefBinaryValue>(new BinaryValue(data, size)); },
    [](CefRefPtr<CefProcessMessage> message) { return ToWire(message.get()); },
    FromWire,
    [] { return CefRefPtr<CefDragData>(new DragData()); },
    MakeUndefined,
    MakeNull,
    MakeBool,
    MakeInt,
    MakeUInt,
    MakeDouble,
    MakeString,
    MakeObject,
    MakeArray,
    MakeArrayBuffer,
    MakeArrayBufferCopy,
    CurrentContext,
    EnteredContext,
};

}  // namespace
}  // namespace cefrt

// C linkage keeps the symbol name unmangled for lookup. The table is static: callers must not free
// it.
extern "C" __attribute__((visibility("default"))) const CefEntryTable* morvia_cef_entry_table() {
  return &cefrt::kEntries;
}
