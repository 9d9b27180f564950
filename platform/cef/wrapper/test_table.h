#pragma once
// The entry points of the in-process test support (cef_test_support.h), in a table of their own
// beside the entry table: the library exports a second function, MORVIA_CEF_TEST_SYMBOL, that
// returns it. The wrapper fetches it only when a test first calls the test support, so programs
// never touch it; a table of another version is refused, and the test support then fails as it does
// without a library.

#include <vector>

#include "platform/cef/cef_test_support.h"

constexpr unsigned kCefTestTableVersion = 1;
#define MORVIA_CEF_TEST_SYMBOL "morvia_cef_test_table"

struct CefTestTable {
  unsigned version;
  size_t size;  // sizeof(CefTestTable) as the library was built

  CefTestStart (*get_start)();
  bool (*start_renderer)(CefRefPtr<CefApp> application, const std::vector<CefString>& argv);
  CefRefPtr<CefBrowser> (*create_browser)(const CefString& url);
  CefRefPtr<CefFrame> (*create_sub_frame)(CefRefPtr<CefBrowser> browser, const CefString& name);
  std::vector<CefTestSentMessage> (*take_sent_messages)();
  bool (*deliver_message)(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message,
                          CefRefPtr<CefFrame> frame);
  void (*collect_garbage)();
  void (*reset)();
};

using CefTestTableFunction = const CefTestTable* (*)();
