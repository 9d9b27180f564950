#include "examples/cad_host/page_driver.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

// The string member `name` of a flat JSON object our browser wrote ("" when there is none).
std::string JsonMember(const std::string& json, const std::string& name, const char* opening) {
  const std::string key = "\"" + name + "\":" + opening;
  size_t at = json.find(key);
  return at == std::string::npos ? std::string() : json.substr(at + key.size());
}

}  // namespace

bool PageDriver::DevTools(const std::string& method, const std::string& params, int timeoutMs, std::string& result) {
  HostClient& client = client_;
  client.devToolsId = nextId_++;
  client.devToolsDone = false;
  const std::string message = "{\"id\":" + std::to_string(client.devToolsId) + ",\"method\":" + JsonQuote(method) +
                              ",\"params\":" + params + "}";
  if (!browser_->GetHost()->SendDevToolsMessage(message.data(), message.size())) {
    result = "the browser took no DevTools message";
    return false;
  }
  if (!client.RunUntil([&] { return client.devToolsDone; }, timeoutMs)) {
    result = "no answer from the browser in time";
    return false;
  }
  result = client.devToolsResult;
  return client.devToolsSuccess;
}

// The box of the first element matching `selector` that is shown (scrolled into view), in the
// view's pixels; waits for one up to `timeoutMs`, as what the last input opened may not be there
// yet. False with `error` set.
bool PageDriver::ShownBox(const std::string& selector, int timeoutMs, double box[4], std::string& error) {
  const std::string expression = "(() => { const e = document.querySelector(" + JsonQuote(selector) +
                                 "); if (!e) return null; e.scrollIntoView({block: 'nearest', inline: 'nearest'});"
                                 " const r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0 ?"
                                 " [r.left, r.top, r.width, r.height] : []; })()";
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    std::string result;
    if (!DevTools("Runtime.evaluate", "{\"expression\":" + JsonQuote(expression) + "}", timeoutMs, result)) {
      error = "cannot look for " + selector + ": " + result;
      return false;
    }
    const std::string found = JsonMember(result, "value", "[");
    if (!found.empty() && std::sscanf(found.c_str(), "%lf,%lf,%lf,%lf", &box[0], &box[1], &box[2], &box[3]) == 4)
      return true;
    if (std::chrono::steady_clock::now() >= until || client_.terminated) {
      error = found.empty() ? "no element matches " + selector : "the element " + selector + " is not shown";
      return false;
    }
    client_.RunUntil([] { return false; }, 50);
  }
}

// Input reaches the page through the engine's queues, mouse and keys each in their own: the host
// goes on only once the page has seen the last event of an input (`count` of `type`, counted in
// the capture phase), so that the next command finds what the input did. A page that answers but
// never sees it (the input took it to another page) holds the host for at most two seconds; a page
// that does not answer at all (stuck in a script) cannot take input, and the command fails within
// its time.
class InputSettle {
 public:
  InputSettle(PageDriver& driver, const char* type, std::chrono::steady_clock::time_point deadline)
      : driver_(driver), deadline_(deadline) {
    ready_ = Evaluate(std::string("(() => { const w = window; w.__cadHostInput = 0;"
                                  " const f = () => { ++w.__cadHostInput; };"
                                  " addEventListener('") +
                          type + "', f, true); w.__cadHostInputDone = () => removeEventListener('" + type +
                          "', f, true); return true; })()",
                      error_);
  }
  // False with `error` set when the page cannot take input.
  bool Ready(std::string& error) const {
    if (!ready_) error = "the page does not take input: " + error_;
    return ready_;
  }
  bool Await(int count, std::string& error) {
    const auto until = std::min(deadline_, std::chrono::steady_clock::now() + std::chrono::seconds(2));
    const std::string check = "window.__cadHostInput >= " + std::to_string(count);
    for (std::string result; std::chrono::steady_clock::now() < until && !driver_.client_.terminated;
         driver_.client_.RunUntil([] { return false; }, 10)) {
      if (!Evaluate(check, result)) {
        error = "the page did not take the input: " + result;
        return false;
      }
      if (result.find("\"value\":true") != std::string::npos) break;
    }
    std::string result;
    Evaluate("window.__cadHostInputDone && window.__cadHostInputDone()", result);
    return true;
  }

 private:
  bool Evaluate(const std::string& expression, std::string& result) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      result = "no answer from the page in time";
      return false;
    }
    return driver_.DevTools("Runtime.evaluate", "{\"expression\":" + JsonQuote(expression) + "}",
                            static_cast<int>(left), result);
  }
  PageDriver& driver_;
  std::chrono::steady_clock::time_point deadline_;
  bool ready_ = false;
  std::string error_;
};

bool PageDriver::Pointer(const HostCommand& c, int timeoutMs, std::string& error) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  double box[4];
  if (!ShownBox(c.name, timeoutMs, box, error)) return false;
  auto at = [&](size_t i) {
    CefMouseEvent event;
    event.x = static_cast<int>(std::lround(box[0] + c.points[i].first * box[2]));
    event.y = static_cast<int>(std::lround(box[1] + c.points[i].second * box[3]));
    event.modifiers = c.modifiers;
    return event;
  };
  const cef_mouse_button_type_t button =
      c.pointer == HostCommand::kRightClick || c.pointer == HostCommand::kRightDrag ? MBT_RIGHT : MBT_LEFT;
  CefRefPtr<CefBrowserHost> host = browser_->GetHost();
  // Presses closer together than the display's double-click time (GTK's default is 400 ms) count
  // as one multiple click, wherever they are: a click of its own comes that long after the last
  // press, as a hand's would.
  constexpr auto kDoubleClickTime = std::chrono::milliseconds(500);
  const auto sinceLast = std::chrono::steady_clock::now() - lastPress_;
  if (sinceLast < kDoubleClickTime)
    client_.RunUntil(
        [] { return false; },
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kDoubleClickTime - sinceLast).count()) +
            1);
  InputSettle settle(*this, "mouseup", deadline);
  if (!settle.Ready(error)) return false;
  CefMouseEvent start = at(0);
  host->SendMouseMoveEvent(start, false);
  host->SendMouseClickEvent(start, button, false, 1);
  if (c.pointer == HostCommand::kDrag || c.pointer == HostCommand::kRightDrag) {
    // In steps, each given time to arrive, as a hand moves.
    const CefMouseEvent end = at(1);
    constexpr int kSteps = 12;
    for (int step = 1; step <= kSteps; ++step) {
      CefMouseEvent e = start;
      e.x = start.x + (end.x - start.x) * step / kSteps;
      e.y = start.y + (end.y - start.y) * step / kSteps;
      host->SendMouseMoveEvent(e, false);
      client_.RunUntil([] { return false; }, 20);
    }
    start = end;
  }
  host->SendMouseClickEvent(start, button, true, 1);
  if (c.pointer == HostCommand::kDoubleClick) {
    host->SendMouseClickEvent(start, button, false, 2);
    host->SendMouseClickEvent(start, button, true, 2);
  }
  lastPress_ = std::chrono::steady_clock::now();
  return settle.Await(c.pointer == HostCommand::kDoubleClick ? 2 : 1, error);
}

bool PageDriver::Key(const HostCommand& c, int timeoutMs, std::string& error) {
  InputSettle settle(*this, "keyup", std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs));
  if (!settle.Ready(error)) return false;
  CefKeyEvent event;
  event.windows_key_code = c.count;
  event.modifiers = c.modifiers;
  event.type = KEYEVENT_RAWKEYDOWN;
  browser_->GetHost()->SendKeyEvent(event);
  event.type = KEYEVENT_KEYUP;
  browser_->GetHost()->SendKeyEvent(event);
  return settle.Await(1, error);
}

bool PageDriver::Snapshot(const std::string& file, int timeoutMs, std::string& error) {
  std::string result, png;
  if (!DevTools("Page.captureScreenshot", "{}", timeoutMs, result)) {
    error = "no snapshot of the view: " + result;
    return false;
  }
  std::string data = JsonMember(result, "data", "\"");
  data = data.substr(0, data.find('"'));
  if (!DecodeBase64(data, png) || png.empty()) {
    error = "the browser's snapshot is not readable";
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  out.close();
  if (!out) {
    error = "cannot write the snapshot " + file;
    return false;
  }
  return true;
}

std::string JsonQuote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

bool DataUrlBytes(const std::string& url, std::string& bytes) {
  const size_t comma = url.find(',');
  if (url.rfind("data:", 0) != 0 || comma == std::string::npos || comma < 12 ||
      url.compare(comma - 7, 7, ";base64") != 0)
    return false;
  return DecodeBase64(url.substr(comma + 1), bytes);
}

bool DecodeBase64(const std::string& text, std::string& bytes) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string body = text;
  while (!body.empty() && body.back() == '=') body.pop_back();
  if (body.size() % 4 == 1 || text.size() - body.size() > 2) return false;
  bytes.clear();
  bytes.reserve(body.size() / 4 * 3 + 2);
  unsigned bits = 0;
  int count = 0;
  for (char c : body) {
    int v = value(c);
    if (v < 0) return false;
    bits = (bits << 6) | static_cast<unsigned>(v);
    if (++count == 4) {
      bytes += static_cast<char>((bits >> 16) & 0xFF);
      bytes += static_cast<char>((bits >> 8) & 0xFF);
      bytes += static_cast<char>(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  if (count == 2) bytes += static_cast<char>((bits >> 4) & 0xFF);
  if (count == 3) {
    bytes += static_cast<char>((bits >> 10) & 0xFF);
    bytes += static_cast<char>((bits >> 2) & 0xFF);
  }
  return true;
}
