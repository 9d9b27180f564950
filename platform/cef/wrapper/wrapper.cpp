// The API's free functions and factories: each goes through the loaded library's entry table and
// fails cleanly when there is none.
#include "platform/cef/cef_wire.h"
#include "platform/cef/wrapper/wrapper.h"

// Calls entry `name` with the arguments, or gives `fallback` while no library is loaded.
#define CEF_CALL(fallback, name, ...)            \
  do {                                           \
    const CefEntryTable* entries = CefEntries(); \
    if (!entries) return fallback;               \
    return entries->name(__VA_ARGS__);           \
  } while (0)

// The -1 returned without a library is below the range StartSubProcess accepts (0 or more), so a
// missing library counts there as not being a sub-process. The unnamed last pointer is not passed
// on.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void*) {
  CEF_CALL(-1, execute_process, args, application);
}
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application, void*) {
  CEF_CALL(false, initialize, args, settings, application);
}
// The empty first macro argument is deliberate: the early exit then expands to a bare return,
// which is what a void function needs.
void CefShutdown() { CEF_CALL(, shutdown); }
// False also means that no library is loaded, so it does not prove that the caller is on a
// different thread.
bool CefCurrentlyOn(CefThreadId thread_id) { CEF_CALL(false, currently_on, thread_id); }

// The browser settings are left unnamed because the table entry does not take them; changing them
// at a call site has no effect here.
CefRefPtr<CefBrowser> CefBrowserHost::CreateBrowserSync(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                                                        const CefString& url, const CefBrowserSettings&) {
  CEF_CALL(nullptr, create_browser_sync, window_info, client, url);
}
void CefRunMessageLoop() { CEF_CALL(, run_message_loop); }
void CefQuitMessageLoop() { CEF_CALL(, quit_message_loop); }
void CefDoMessageLoopWork() { CEF_CALL(, do_message_loop_work); }
// Immediate and delayed tasks share one entry, and this one passes a delay of 0. Without a library
// the task is dropped without being run, and false is the only sign of it.
bool CefPostTask(CefThreadId thread_id, CefRefPtr<CefTask> task) { CEF_CALL(false, post_task, thread_id, task, 0); }
bool CefPostDelayedTask(CefThreadId thread_id, CefRefPtr<CefTask> task, int64_t delay_ms) {
  CEF_CALL(false, post_task, thread_id, task, delay_ms);
}

// Passes everything on unchecked. CefRegisterExtensionChecked tests the process type, the name and
// the code before it calls this.
bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                          CefRefPtr<CefV8Handler> handler) {
  CEF_CALL(false, register_extension, extension_name, javascript_code, handler);
}
bool CefRegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                     CefRefPtr<CefSchemeHandlerFactory> factory) {
  CEF_CALL(false, register_scheme_handler_factory, scheme_name, domain_name, factory);
}
bool CefClearSchemeHandlerFactories() { CEF_CALL(false, clear_scheme_handler_factories); }

CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() { CEF_CALL(nullptr, create_command_line); }
CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine() { CEF_CALL(nullptr, global_command_line); }
CefRefPtr<CefRequest> CefRequest::Create() { CEF_CALL(nullptr, create_request); }
CefRefPtr<CefDragData> CefDragData::Create() { CEF_CALL(nullptr, create_drag_data); }
CefRefPtr<CefResponse> CefResponse::Create() { CEF_CALL(nullptr, create_response); }
CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) {
  CEF_CALL(nullptr, create_process_message, name);
}
CefRefPtr<CefListValue> CefListValue::Create() { CEF_CALL(nullptr, create_list_value); }
CefRefPtr<CefBinaryValue> CefBinaryValue::Create(const void* data, size_t size) {
  CEF_CALL(nullptr, create_binary_value, data, size);
}
std::string CefProcessMessageToWire(CefRefPtr<CefProcessMessage> message) {
  CEF_CALL(std::string(), message_to_wire, message);
}
CefRefPtr<CefProcessMessage> CefProcessMessageFromWire(const void* data, size_t size) {
  CEF_CALL(nullptr, message_from_wire, data, size);
}

// Without a library this and the factories below give a null reference, which is not the same as a
// JavaScript undefined or null value.
CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() { CEF_CALL(nullptr, v8_undefined); }
CefRefPtr<CefV8Value> CefV8Value::CreateNull() { CEF_CALL(nullptr, v8_null); }
CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) { CEF_CALL(nullptr, v8_bool, value); }
CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32_t value) { CEF_CALL(nullptr, v8_int, value); }
CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32_t value) { CEF_CALL(nullptr, v8_uint, value); }
CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) { CEF_CALL(nullptr, v8_double, value); }
CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) { CEF_CALL(nullptr, v8_string, value); }
// The two parameters accept nothing but nullptr and are not forwarded, since the entry takes no
// arguments.
CefRefPtr<CefV8Value> CefV8Value::CreateObject(std::nullptr_t, std::nullptr_t) { CEF_CALL(nullptr, v8_object); }
CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length) { CEF_CALL(nullptr, v8_array, length); }
// When no library is loaded the release callback is not invoked here, so the buffer still belongs
// to the caller, who has to free it.
CefRefPtr<CefV8Value> CefV8Value::CreateArrayBuffer(void* buffer, size_t length,
                                                    CefRefPtr<CefV8ArrayBufferReleaseCallback> release_callback) {
  CEF_CALL(nullptr, v8_array_buffer, buffer, length, release_callback);
}
CefRefPtr<CefV8Value> CefV8Value::CreateArrayBufferWithCopy(void* buffer, size_t length) {
  CEF_CALL(nullptr, v8_array_buffer_copy, buffer, length);
}
CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() { CEF_CALL(nullptr, v8_current_context); }
CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() { CEF_CALL(nullptr, v8_entered_context); }
// Has no entry of its own: it relies on GetEnteredContext returning null both outside a context
// and without a library, and gives false for either.
bool CefV8Context::InContext() { return GetEnteredContext() != nullptr; }
