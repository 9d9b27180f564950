// The runtime library's test table (test_table.h): a render process's side run in the test's own
// process, and the start record. Only the test support fetches it.
#include "platform/cef/wrapper/test_table.h"
#include "platform/cef/runtime/common/process.h"
#include "platform/cef/runtime/common/wire.h"
#include "platform/cef/runtime/renderer/engine.h"
#include "platform/cef/runtime/renderer/render_process.h"
#include "platform/cef/runtime/renderer/render_side.h"

namespace cefrt {
namespace {

CefRefPtr<CefBrowser> CreateBrowser(const CefString& url) { return RenderSide::Get().CreateBrowser(url).get(); }

CefRefPtr<CefFrame> CreateSubFrame(CefRefPtr<CefBrowser> browser, const CefString& name) {
  if (!browser || !browser->IsValid()) return nullptr;
  // Every browser of this process is ours: made by RenderSide.
  auto* b = static_cast<Browser*>(browser.get());
  return b->AddFrame(name, browser->GetMainFrame()->GetURL()).get();
}

std::vector<CefTestSentMessage> TakeSentMessages() { return RenderSide::Get().TakeSent(); }

bool DeliverMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message, CefRefPtr<CefFrame> frame) {
  std::string wire = ToWire(message.get());
  return !wire.empty() && RenderSide::Get().Deliver(browser, frame, wire);
}

void CollectGarbage() {
  if (Engine* engine = Engine::Existing()) engine->CollectGarbage();
}

void Reset() {
  RenderSide::Get().Reset();
  ResetStart();
}

const CefTestTable kTestEntries = {
    kCefTestTableVersion, sizeof(CefTestTable), LastStart,      StartRendererHere, CreateBrowser,
    CreateSubFrame,       TakeSentMessages,     DeliverMessage, CollectGarbage,    Reset,
};

}  // namespace
}  // namespace cefrt

extern "C" __attribute__((visibility("default"))) const CefTestTable* morvia_cef_test_table() {
  return &cefrt::kTestEntries;
}
