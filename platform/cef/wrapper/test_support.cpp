// The test support's functions (cef_test_support.h): each goes through the loaded library's test
// table, fetched on the first call, and fails cleanly, as every API call does, when there is none.
// Kept apart from the API's functions, so a program's wrapper never asks the library for it.
#include <mutex>

#include "platform/cef/wrapper/test_table.h"
#include "platform/cef/wrapper/wrapper.h"

namespace {

// The test table of the library whose entry table is loaded; null when it has none that fits.
const CefTestTable* TestEntries() {
  static std::mutex mutex;
  static const CefEntryTable* fetchedFor = nullptr;
  static const CefTestTable* table = nullptr;
  const CefEntryTable* entries = CefEntries();
  if (!entries) return nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (fetchedFor != entries) {
    // Another library (or the first): its own test table, looked up once. The library's code is
    // never unmapped, so the table stays good for as long as that library is the one loaded.
    auto get = reinterpret_cast<CefTestTableFunction>(CefLibrarySymbol(MORVIA_CEF_TEST_SYMBOL));
    if (!get) return nullptr;
    const CefTestTable* candidate = get();
    fetchedFor = entries;
    table = candidate && candidate->version == kCefTestTableVersion && candidate->size == sizeof(CefTestTable)
                ? candidate
                : nullptr;
  }
  return table;
}

}  // namespace

// Calls test entry `name` with the arguments, or gives `fallback` without a library or test table.
#define CEF_TEST_CALL(fallback, name, ...)     \
  do {                                         \
    const CefTestTable* tests = TestEntries(); \
    if (!tests) return fallback;               \
    return tests->name(__VA_ARGS__);           \
  } while (0)

CefTestStart CefTestGetStart() { CEF_TEST_CALL(CefTestStart(), get_start); }
bool CefTestStartRenderer(CefRefPtr<CefApp> application, const std::vector<CefString>& argv) {
  CEF_TEST_CALL(false, start_renderer, application, argv);
}
CefRefPtr<CefBrowser> CefTestCreateBrowser(const CefString& url) { CEF_TEST_CALL(nullptr, create_browser, url); }
CefRefPtr<CefFrame> CefTestCreateSubFrame(CefRefPtr<CefBrowser> browser, const CefString& name) {
  CEF_TEST_CALL(nullptr, create_sub_frame, browser, name);
}
std::vector<CefTestSentMessage> CefTestTakeSentMessages() {
  CEF_TEST_CALL(std::vector<CefTestSentMessage>(), take_sent_messages);
}
bool CefTestDeliverMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message,
                           CefRefPtr<CefFrame> frame) {
  CEF_TEST_CALL(false, deliver_message, browser, message, frame);
}
void CefTestCollectGarbage() { CEF_TEST_CALL(, collect_garbage); }
void CefTestReset() { CEF_TEST_CALL(, reset); }

// Plain script running needs no entry of its own: it is the frame context's Eval.
bool CefTestRunScript(CefRefPtr<CefFrame> frame, const CefString& code, CefString* error) {
  CefRefPtr<CefV8Context> context = frame ? frame->GetV8Context() : nullptr;
  if (!context) {
    if (error) *error = "no script context";
    return false;
  }
  CefRefPtr<CefV8Value> result;
  CefRefPtr<CefV8Exception> exception;
  if (context->Eval(code, frame->GetURL(), 1, result, exception)) return true;
  if (error) *error = exception ? exception->GetMessage() : CefString("script failed");
  return false;
}
