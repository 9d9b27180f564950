#pragma once
// Drives the page as a user's hand and the application's tools would: real clicks, drags and keys
// through the display server at an element's box, snapshots of the view, all through the
// browser's host and its DevTools methods; and the encodings those speak (JSON text, base64, data
// URLs).

#include <chrono>
#include <string>

#include "examples/cad_host/host_client.h"
#include "examples/cad_host/host_commands.h"
#include "platform/cef/cef_browser.h"

class PageDriver {
 public:
  // Drives `browser`'s page; `client` is the browser's, observing its DevTools answers.
  PageDriver(HostClient& client, CefRefPtr<CefBrowser> browser) : client_(client), browser_(std::move(browser)) {}

  // A real click, double click or drag (a pointer command) on the first element matching the
  // command's selector, once the page has seen it; false with `error` set.
  bool Pointer(const HostCommand& c, int timeoutMs, std::string& error);
  // A key (a key command) pressed and released in the view, once the page has seen it; false with
  // `error` set.
  bool Key(const HostCommand& c, int timeoutMs, std::string& error);
  // A PNG of the view into `file`; false with `error` set.
  bool Snapshot(const std::string& file, int timeoutMs, std::string& error);

 private:
  friend class InputSettle;
  // A DevTools method of the browser, waited for; its result, or false with `result` saying why.
  bool DevTools(const std::string& method, const std::string& params, int timeoutMs, std::string& result);
  bool ShownBox(const std::string& selector, int timeoutMs, double box[4], std::string& error);

  HostClient& client_;
  CefRefPtr<CefBrowser> browser_;
  int nextId_ = 1;
  std::chrono::steady_clock::time_point lastPress_;  // of a pointer button
};

// `text` as a JSON string literal.
std::string JsonQuote(const std::string& text);
// The bytes of base64 `text` (RFC 4648, padding optional); false for anything else.
bool DecodeBase64(const std::string& text, std::string& bytes);
// The bytes of a "data:[MIME];base64,..." URL; false for anything else.
bool DataUrlBytes(const std::string& url, std::string& bytes);
