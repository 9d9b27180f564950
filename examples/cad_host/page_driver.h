#pragma once
// Drives the page as a user's hand and the application's tools would: real clicks, drags and keys
// through the display server at an element's box, snapshots of the view, all through the
// browser's host and its DevTools methods; and the encodings those speak (JSON text, base64, data
// URLs).
//
// An input costs one evaluation in the page and one wait for the page's answer. The evaluation
// looks for the element (scrolled into view, its box returned at once) and sets the page to
// answer once it has seen the input's last event; where the element is not there yet, the page
// looks for it itself and answers with its box when it comes (and is asked once more at the
// command's deadline). The page answers on its console,
// in lines that start with a mark of this run's own, which the client takes and never prints.

#include <chrono>
#include <initializer_list>
#include <string>

#include "examples/cad_host/host_client.h"
#include "examples/cad_host/host_commands.h"
#include "platform/cef/cef_browser.h"

// What the page says of an input, as JSON text: {"id": N} with "box" ([left, top, width, height]
// in the view's pixels; [] for an element not shown; null for no such element), "waiting" (true:
// it looks for the element and answers with its box) or "done" (true: it has seen the input).
struct InputReply {
  int id = 0;
  enum Box { kNoWord, kShown, kNotShown, kNoElement } box = kNoWord;
  double rect[4] = {0, 0, 0, 0};
  bool waiting = false;
  bool done = false;
};

class PageDriver {
 public:
  // Drives `browser`'s page; `client` is the browser's, observing its DevTools answers, and takes
  // the page's answers to the driver from its console.
  PageDriver(HostClient& client, CefRefPtr<CefBrowser> browser);

  // A real click, double click or drag (a pointer command) on the first element matching the
  // command's selector, once the page has seen it; false with `error` set.
  bool Pointer(const HostCommand& c, int timeoutMs, std::string& error);
  // A key (a key command) pressed and released in the view, once the page has seen it; false with
  // `error` set.
  bool Key(const HostCommand& c, int timeoutMs, std::string& error);
  // A PNG of the view into `file`; false with `error` set.
  bool Snapshot(const std::string& file, int timeoutMs, std::string& error);

 private:
  using Clock = std::chrono::steady_clock;
  // A DevTools method of the browser, waited for; its result, or false with `result` saying why.
  bool DevTools(const std::string& method, const std::string& params, int timeoutMs, std::string& result);
  // Sets the page to answer once it has seen `count` events of `type` (and, with a `selector`,
  // to find its element); what it says at once. False with `error` set.
  bool Arm(const char* type, int count, const std::string* selector, Clock::time_point deadline, InputReply& reply,
           std::string& error);
  // Evaluates `expression`, whose value is the JSON of an InputReply to the input in hand; false
  // with `error` set.
  bool Evaluate(const std::string& expression, int timeoutMs, InputReply& reply, std::string& error);
  // The page's answer to the input in hand, waited for until `until`; false when none came.
  bool AwaitAnswer(Clock::time_point until, InputReply& reply);
  // Once the input is sent: waits for the page to have seen it; false with `error` set.
  bool Settle(Clock::time_point deadline, std::string& error);

  HostClient& client_;
  CefRefPtr<CefBrowser> browser_;
  int nextId_ = 1;               // of DevTools calls and of inputs
  int input_ = 0;                // the input in hand
  Clock::time_point lastPress_;  // of a pointer button
};

// Reads `json`; false when it is no such object.
bool ReadInputReply(const std::string& json, InputReply& reply);

// The string at `path` (member names, outermost first) of the JSON object `json`; false when
// `json` is not JSON or holds no string there.
bool JsonStringAt(const std::string& json, std::initializer_list<const char*> path, std::string& value);
// `text` as a JSON string literal.
std::string JsonQuote(const std::string& text);
// The bytes of base64 `text` (RFC 4648, padding optional); false for anything else.
bool DecodeBase64(const std::string& text, std::string& bytes);
// The bytes of a "data:[MIME];base64,..." URL; false for anything else.
bool DataUrlBytes(const std::string& url, std::string& bytes);
