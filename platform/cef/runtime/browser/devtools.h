#pragma once
// The DevTools protocol messages a host sends a browser: taken apart, and answers put together.
// devtools.cpp also holds the browser's side of the protocol (ViewBrowser::SendDevToolsMessage and
// the observers that hear its answers).

#include <string>
#include <string_view>

namespace cefrt {

struct DevToolsCall {
  int id = 0;
  std::string method;
  std::string expression;     // Runtime.evaluate's
  bool awaitPromise = false;  // Runtime.evaluate's: the answer is what a promise the expression gives settles to
};

// {"id": N, "method": "...", "params": {...}}; false when `json` is not such an object.
bool ParseDevToolsMessage(std::string_view json, DevToolsCall& call);
// `text` as a JSON string literal.
std::string JsonString(std::string_view text);
// An error answer: {"code": -32000, "message": "..."}.
std::string DevToolsError(std::string_view message);

}  // namespace cefrt
