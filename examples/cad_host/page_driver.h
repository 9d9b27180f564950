#pragma once
// Drives the page as a user's hand and the application's tools would: real clicks, drags and keys
// through the display server at an element's box, snapshots of the view, all through the
// browser's host and its DevTools methods; and the encodings those speak (JSON text, base64, data
// URLs).
//
// An input costs one evaluation in the page and one wait for the page's answer. The evaluation
// looks for the element (scrolled into view; where it is not there yet, the page looks for it
// until it is, and the evaluation's promise gives its box then) and sets the page to settle a
// promise once it has seen the input's last event; after the input is sent, the host waits for
// that promise.

#include <chrono>
#include <initializer_list>
#include <string>
#include <utility>

#include "examples/cad_host/host_client.h"
#include "examples/cad_host/host_commands.h"
#include "platform/cef/cef_browser.h"

// What the page says when an input is set up, as JSON text: {"id": N}, with "box" for an input at
// an element ([left, top, width, height] in the view's pixels; [] for an element not shown; null
// for no such element) and "frame" (true: the input goes into a frame of the page's own).
struct InputReply {
  int id = 0;
  enum Box { kNoWord, kShown, kNotShown, kNoElement } box = kNoWord;
  double rect[4] = {0, 0, 0, 0};
  bool frame = false;
};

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
  // The files of a drop command dragged onto its element and dropped there, once the page has seen
  // the drag pass and the host has had the drop (taken or refused); false with `error` set.
  bool Drop(const HostCommand& c, int timeoutMs, std::string& error);
  // A PNG of the view into `file`; false with `error` set.
  bool Snapshot(const std::string& file, int timeoutMs, std::string& error);

 private:
  using Clock = std::chrono::steady_clock;
  // A DevTools method of the browser, waited for; its result, or false with `result` saying why.
  // With `loads` (the client's count of main frame loads when the call is made), a new page ends
  // the wait as well ("the page changed").
  bool DevTools(const std::string& method, const std::string& params, int timeoutMs, std::string& result,
                int loads = -1);
  // Sets the page to settle its promise once it has seen `count` events of `type` (and, with a
  // `selector`, finds its element, waiting for it until `deadline`; the input presses `at` it, in
  // fractions of its box); what the page says. False with `error` set.
  bool Arm(const char* type, int count, const std::string* selector, std::pair<double, double> at,
           Clock::time_point deadline, InputReply& reply, std::string& error);
  // Arm for an input at the element `selector` matches: false with `error` set also when there is
  // no such element or it is not shown.
  bool ArmAt(const char* type, int count, const std::string& selector, std::pair<double, double> at,
             Clock::time_point deadline, InputReply& reply, std::string& error);
  // Once the input is sent (`loads` main frame loads before it; `intoFrame` as the page said):
  // waits for the page to have seen it; false with `error` set.
  bool Settle(int loads, bool intoFrame, Clock::time_point deadline, std::string& error);

  HostClient& client_;
  CefRefPtr<CefBrowser> browser_;
  int nextId_ = 1;               // of DevTools calls and of inputs
  int shortcutsAt_ = -1;         // the host's shortcuts when the key under way was pressed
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
