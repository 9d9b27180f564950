#pragma once
// The one table through which the API wrapper reaches the runtime library. The library exports a
// function, MORVIA_CEF_ENTRY_SYMBOL, that returns it; the wrapper refuses a table of another
// version. Object methods need no entries: objects made by the library carry their own. What only
// tests use is in a table of its own (test_table.h), which programs never fetch.

#include <string>

#include "platform/cef/cef_app.h"
#include "platform/cef/cef_client.h"
#include "platform/cef/cef_task.h"

constexpr unsigned kCefEntryTableVersion = 5;
#define MORVIA_CEF_ENTRY_SYMBOL "morvia_cef_entry_table"

struct CefEntryTable {
  unsigned version;
  size_t size;  // sizeof(CefEntryTable) as the library was built

  // Processes.
  int (*execute_process)(const CefMainArgs& args, CefRefPtr<CefApp> application);
  bool (*initialize)(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application);
  void (*shutdown)();
  bool (*currently_on)(CefThreadId thread_id);

  // The browser process: browsers and the UI thread's loop.
  CefRefPtr<CefBrowser> (*create_browser_sync)(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                                               const CefString& url);
  void (*run_message_loop)();
  void (*quit_message_loop)();
  void (*do_message_loop_work)();
  bool (*post_task)(CefThreadId thread_id, CefRefPtr<CefTask> task, int64_t delay_ms);

  // Registrations.
  bool (*register_extension)(const CefString& name, const CefString& code, CefRefPtr<CefV8Handler> handler);
  bool (*register_scheme_handler_factory)(const CefString& scheme, const CefString& domain,
                                          CefRefPtr<CefSchemeHandlerFactory> factory);
  bool (*clear_scheme_handler_factories)();

  // Plain objects.
  CefRefPtr<CefCommandLine> (*create_command_line)();
  CefRefPtr<CefCommandLine> (*global_command_line)();
  CefRefPtr<CefRequest> (*create_request)();
  CefRefPtr<CefResponse> (*create_response)();
  CefRefPtr<CefProcessMessage> (*create_process_message)(const CefString& name);
  CefRefPtr<CefListValue> (*create_list_value)();
  CefRefPtr<CefBinaryValue> (*create_binary_value)(const void* data, size_t size);
  std::string (*message_to_wire)(CefRefPtr<CefProcessMessage> message);
  CefRefPtr<CefProcessMessage> (*message_from_wire)(const void* data, size_t size);
  CefRefPtr<CefDragData> (*create_drag_data)();

  // JavaScript.
  CefRefPtr<CefV8Value> (*v8_undefined)();
  CefRefPtr<CefV8Value> (*v8_null)();
  CefRefPtr<CefV8Value> (*v8_bool)(bool value);
  CefRefPtr<CefV8Value> (*v8_int)(int32_t value);
  CefRefPtr<CefV8Value> (*v8_uint)(uint32_t value);
  CefRefPtr<CefV8Value> (*v8_double)(double value);
  CefRefPtr<CefV8Value> (*v8_string)(const CefString& value);
  CefRefPtr<CefV8Value> (*v8_object)();
  CefRefPtr<CefV8Value> (*v8_array)(int length);
  CefRefPtr<CefV8Value> (*v8_array_buffer)(void* buffer, size_t length,
                                           CefRefPtr<CefV8ArrayBufferReleaseCallback> release);
  CefRefPtr<CefV8Value> (*v8_array_buffer_copy)(const void* buffer, size_t length);
  CefRefPtr<CefV8Context> (*v8_current_context)();
  CefRefPtr<CefV8Context> (*v8_entered_context)();
};

// The library's export.
using CefEntryTableFunction = const CefEntryTable* (*)();
