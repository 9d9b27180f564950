// The runtime library's one export: the entry table the API wrapper calls through.
#include "platform/cef/entry_table.h"
#include "platform/cef/runtime/browser_side.h"
#include "platform/cef/runtime/command_line.h"
#include "platform/cef/runtime/engine.h"
#include "platform/cef/runtime/net.h"
#include "platform/cef/runtime/process.h"
#include "platform/cef/runtime/render_side.h"
#include "platform/cef/runtime/ui_loop.h"
#include "platform/cef/runtime/values.h"
#include "platform/cef/runtime/wire.h"

namespace cefrt {
namespace {

bool RegisterExtension(const CefString& name, const CefString& code, CefRefPtr<CefV8Handler> handler) {
  Engine* engine = Engine::Get();
  return engine && engine->RegisterExtension(name, code, handler);
}

CefRefPtr<CefV8Context> CurrentContext() {
  Engine* engine = Engine::Existing();
  return engine ? engine->CurrentContext() : nullptr;
}

CefRefPtr<CefV8Context> EnteredContext() {
  Engine* engine = Engine::Existing();
  return engine ? engine->EnteredContext() : nullptr;
}

CefRefPtr<CefBrowser> TestCreateBrowser(const CefString& url) { return RenderSide::Get().CreateBrowser(url).get(); }

CefRefPtr<CefFrame> TestCreateSubFrame(CefRefPtr<CefBrowser> browser, const CefString& name) {
  if (!browser || !browser->IsValid()) return nullptr;
  // Every browser of this process is ours: made by RenderSide.
  auto* b = static_cast<Browser*>(browser.get());
  return b->AddFrame(name, browser->GetMainFrame()->GetURL()).get();
}

std::vector<CefTestSentMessage> TestTakeSentMessages() {
  std::vector<CefTestSentMessage> sent;
  sent.swap(RenderSide::Get().sent);
  return sent;
}

bool TestDeliverMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message,
                        CefRefPtr<CefFrame> frame) {
  std::string wire = ToWire(message.get());
  return !wire.empty() && RenderSide::Get().Deliver(browser, frame, wire);
}

CefRefPtr<CefBrowser> CreateBrowserSync(CefRefPtr<CefClient> client, const CefString& url) {
  if (!BrowserRunning() || url.empty()) return nullptr;
  return HostBrowser::Create(client, url).get();
}

bool PostTask(CefThreadId thread_id, CefRefPtr<CefTask> task, int64_t delay_ms) {
  if (thread_id != TID_UI || !task || !BrowserRunning()) return false;
  UiLoop::Get().Post([task] { task->Execute(); }, delay_ms);
  return true;
}

void TestCollectGarbage() {
  if (Engine* engine = Engine::Existing()) engine->CollectGarbage();
}

void TestReset() {
  RenderSide::Get().Reset();
  ResetStart();
}

const CefEntryTable kEntries = {
    kCefEntryTableVersion,
    sizeof(CefEntryTable),
    ExecuteProcess,
    Initialize,
    Shutdown,
    CurrentlyOn,
    CreateBrowserSync,
    [] { UiLoop::Get().Run(); },
    [] { UiLoop::Get().Quit(); },
    [] { UiLoop::Get().DoWork(); },
    PostTask,
    RegisterExtension,
    RegisterSchemeHandlerFactory,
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
    LastStart,
    StartRendererHere,
    TestCreateBrowser,
    TestCreateSubFrame,
    TestTakeSentMessages,
    TestDeliverMessage,
    TestCollectGarbage,
    TestReset,
};

}  // namespace
}  // namespace cefrt

extern "C" __attribute__((visibility("default"))) const CefEntryTable* morvia_cef_entry_table() {
  return &cefrt::kEntries;
}
