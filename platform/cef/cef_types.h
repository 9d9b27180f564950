#pragma once
// Plain values of the framework API: process and thread ids, option bits, log severities, the
// settings read at start and the process's main arguments.

#include "platform/cef/cef_base.h"

enum CefProcessId { PID_BROWSER, PID_RENDERER };

enum CefThreadId {
  TID_UI,
  TID_FILE_BACKGROUND,
  TID_FILE_USER_VISIBLE,
  TID_FILE_USER_BLOCKING,
  TID_PROCESS_LAUNCHER,
  TID_IO,
  TID_RENDERER,  // the render process's main thread: JavaScript and process messages run here
};

// Option bits of a custom scheme (CefSchemeRegistrar::AddCustomScheme).
enum cef_scheme_options_t {
  CEF_SCHEME_OPTION_NONE = 0,
  CEF_SCHEME_OPTION_STANDARD = 1 << 0,
  CEF_SCHEME_OPTION_LOCAL = 1 << 1,
  CEF_SCHEME_OPTION_DISPLAY_ISOLATED = 1 << 2,
  CEF_SCHEME_OPTION_SECURE = 1 << 3,
  CEF_SCHEME_OPTION_CORS_ENABLED = 1 << 4,
  CEF_SCHEME_OPTION_CSP_BYPASSING = 1 << 5,
  CEF_SCHEME_OPTION_FETCH_ENABLED = 1 << 6,
};

enum cef_log_severity_t {
  LOGSEVERITY_DEFAULT = 0,
  LOGSEVERITY_VERBOSE = 1,
  LOGSEVERITY_DEBUG = LOGSEVERITY_VERBOSE,
  LOGSEVERITY_INFO = 2,
  LOGSEVERITY_WARNING = 3,
  LOGSEVERITY_ERROR = 4,
  LOGSEVERITY_FATAL = 5,
  LOGSEVERITY_DISABLE = 99,  // no log is written at all
};

// Where a browser's wish for the focus comes from (CefFocusHandler::OnSetFocus).
enum cef_focus_source_t {
  FOCUS_SOURCE_NAVIGATION,  // a new page
  FOCUS_SOURCE_SYSTEM,      // the window system (the window is shown)
};

// What a drag lets the one who drops it do with its data (bits).
enum cef_drag_operations_mask_t : unsigned {
  DRAG_OPERATION_NONE = 0,
  DRAG_OPERATION_COPY = 1,
  DRAG_OPERATION_LINK = 2,
  DRAG_OPERATION_GENERIC = 4,
  DRAG_OPERATION_PRIVATE = 8,
  DRAG_OPERATION_MOVE = 16,
  DRAG_OPERATION_DELETE = 32,
  DRAG_OPERATION_EVERY = 0xFFFFFFFFu,
};

// Attribute bits of a property set with CefV8Value::SetValue.
enum cef_v8_propertyattribute_t {
  V8_PROPERTY_ATTRIBUTE_NONE = 0,
  V8_PROPERTY_ATTRIBUTE_READONLY = 1 << 0,
  V8_PROPERTY_ATTRIBUTE_DONTENUM = 1 << 1,
  V8_PROPERTY_ATTRIBUTE_DONTDELETE = 1 << 2,
};

// The kind of an entry of a CefListValue.
enum CefValueType {
  VTYPE_INVALID = 0,
  VTYPE_NULL,
  VTYPE_BOOL,
  VTYPE_INT,
  VTYPE_DOUBLE,
  VTYPE_STRING,
  VTYPE_BINARY,
  VTYPE_DICTIONARY,
  VTYPE_LIST,
};

// What the framework reads at start (CefInitialize, CefExecuteProcess). Relative paths are the
// caller's business: the framework takes them as given.
struct CefSettings {
  bool no_sandbox = true;
  CefString browser_subprocess_path;  // executable started for every sub-process
  CefString framework_dir_path;       // folder holding the framework library
  CefString main_bundle_path;
  bool multi_threaded_message_loop = false;
  bool external_message_pump = false;
  bool windowless_rendering_enabled = false;
  bool command_line_args_disabled = false;
  CefString cache_path;
  CefString root_cache_path;
  bool persist_session_cookies = false;
  CefString user_agent;
  CefString user_agent_product;
  CefString locale;
  CefString log_file;
  cef_log_severity_t log_severity = LOGSEVERITY_DEFAULT;
  CefString javascript_flags;
  CefString resources_dir_path;
  CefString locales_dir_path;
  int remote_debugging_port = 0;
  int uncaught_exception_stack_size = 0;
  uint32_t background_color = 0;
  CefString accept_language_list;
};

// The process's own arguments, as main() received them.
struct CefMainArgs {
  CefMainArgs() = default;
  CefMainArgs(int argc_, char** argv_) : argc(argc_), argv(argv_) {}
  int argc = 0;
  char** argv = nullptr;
};
