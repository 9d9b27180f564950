#include "examples/cad_host/page_driver.h"

#include <json-glib/json-glib.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

// A JSON text, parsed; its root is null when the text is not JSON.
class JsonText {
 public:
  explicit JsonText(const std::string& text) : parser_(json_parser_new()) {
    if (json_parser_load_from_data(parser_, text.data(), static_cast<gssize>(text.size()), nullptr))
      root_ = json_parser_get_root(parser_);
  }
  ~JsonText() { g_object_unref(parser_); }
  JsonText(const JsonText&) = delete;
  JsonText& operator=(const JsonText&) = delete;
  JsonNode* Root() const { return root_; }

 private:
  JsonParser* parser_;
  JsonNode* root_ = nullptr;
};

// The member `name` of an object node; null when `node` is no object or has no such member.
JsonNode* Member(JsonNode* node, const char* name) {
  if (!node || !JSON_NODE_HOLDS_OBJECT(node)) return nullptr;
  JsonObject* object = json_node_get_object(node);
  return json_object_has_member(object, name) ? json_object_get_member(object, name) : nullptr;
}

bool HoldsType(JsonNode* node, GType type) {
  return node && JSON_NODE_HOLDS_VALUE(node) && json_node_get_value_type(node) == type;
}

bool HoldsNumber(JsonNode* node) { return HoldsType(node, G_TYPE_INT64) || HoldsType(node, G_TYPE_DOUBLE); }

// What a failed DevTools call says: the message of the browser's error, or the host's own words.
std::string Why(const std::string& result) {
  std::string message;
  return JsonStringAt(result, {"message"}, message) ? message : result;
}

// The page's side of an input, as one function of the input's id, the event that ends it, how many
// of those, the element's selector (or null), how long to look for the element and where in it the
// input presses (fractions of its width and height). It cancels what an earlier input left set and
// counts the input's events in the capture phase; once it has seen the last, and the rest of that
// event's work is done (the click that follows a mouseup, say), the promise `settled` of
// window.__cadHostInput resolves. With a selector it looks for the element, scrolled into view: its
// box at once, or, when it is not there or not shown yet, a look each frame's time until it is or
// the time is over. It says whether the input goes into a frame of the page's own (the element at
// the press, or the focus for a key), whose events this window never sees. Its value, or what its
// promise resolves to, is the JSON of an InputReply.
constexpr const char* kArmFunction = R"JS(((id, type, count, selector, waitMs, at) => {
  const w = window;
  if (w.__cadHostInput) w.__cadHostInput.cancel();
  let seen = 0, timer = 0, settle;
  const state = {id, settled: new Promise((resolve) => { settle = resolve; })};
  const seenOne = () => {
    if (++seen < count) return;
    removeEventListener(type, seenOne, true);
    setTimeout(() => settle(true));
  };
  state.cancel = () => {
    removeEventListener(type, seenOne, true);
    clearTimeout(timer);
    settle(false);
    if (w.__cadHostInput === state) delete w.__cadHostInput;
  };
  w.__cadHostInput = state;
  addEventListener(type, seenOne, true);
  const isFrame = (e) => !!e && ['IFRAME', 'FRAME', 'OBJECT', 'EMBED'].includes(e.tagName);
  if (selector === null) return JSON.stringify({id, frame: isFrame(document.activeElement)});
  const look = () => {
    const e = document.querySelector(selector);
    if (!e) return null;
    e.scrollIntoView({block: 'nearest', inline: 'nearest'});
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.height > 0 ? [r.left, r.top, r.width, r.height] : [];
  };
  const answer = (box) => JSON.stringify(box && box.length ?
      {id, box, frame: isFrame(document.elementFromPoint(box[0] + at[0] * box[2], box[1] + at[1] * box[3]))} :
      {id, box});
  const box = look();
  if (box && box.length) return answer(box);
  const until = Date.now() + waitMs;
  return new Promise((resolve) => {
    const again = () => {
      const b = look();
      if ((b && b.length) || Date.now() >= until) resolve(answer(b));
      else timer = setTimeout(again, 16);
    };
    timer = setTimeout(again, 16);
  });
}))JS";

// The promise that input `id` has been seen, or null when the page holds no such input (the input
// took it to another page).
std::string SettledScript(int id) {
  return "(s => s && s.id === " + std::to_string(id) + " ? s.settled : null)(window.__cadHostInput)";
}

// Cancels what the last input left set in the page; true.
constexpr const char* kCancelScript =
    "(w => { if (w.__cadHostInput) w.__cadHostInput.cancel(); return true; })(window)";

// How long an input into a frame of the page's own (whose events the page never sees) holds the
// host, for the frame to take it.
constexpr auto kUnseenInputWait = std::chrono::seconds(2);
// How long past the command's time the host waits for the page's last look for an element.
constexpr int kLookGraceMs = 1000;

int MillisecondsUntil(std::chrono::steady_clock::time_point until) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
  return static_cast<int>(std::max<long long>(left, 0));
}

// A fraction as JavaScript reads it.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", std::isfinite(value) ? value : 0.5);
  return text;
}

std::string EvaluateParams(const std::string& expression, bool awaitPromise) {
  return "{\"expression\":" + JsonQuote(expression) + (awaitPromise ? ",\"awaitPromise\":true}" : "}");
}

}  // namespace

bool PageDriver::DevTools(const std::string& method, const std::string& params, int timeoutMs, std::string& result,
                          int loads) {
  client_.devToolsId = nextId_++;
  client_.devToolsDone = false;
  const std::string message = "{\"id\":" + std::to_string(client_.devToolsId) + ",\"method\":" + JsonQuote(method) +
                              ",\"params\":" + params + "}";
  if (!browser_->GetHost()->SendDevToolsMessage(message.data(), message.size())) {
    result = "the browser took no DevTools message";
    return false;
  }
  // The page changed, or the key the page was to see went to the host as its shortcut.
  const auto pageChanged = [&] {
    return loads >= 0 && (client_.mainFrameLoads != loads || (shortcutsAt_ >= 0 && client_.shortcuts != shortcutsAt_));
  };
  if (timeoutMs > 0) client_.RunUntil([&] { return client_.devToolsDone || pageChanged(); }, timeoutMs);
  if (!client_.devToolsDone) {
    result = pageChanged() ? "the page changed" : "no answer from the browser in time";
    return false;
  }
  result = client_.devToolsResult;
  return client_.devToolsSuccess;
}

bool PageDriver::Arm(const char* type, int count, const std::string* selector, std::pair<double, double> at,
                     Clock::time_point deadline, InputReply& reply, std::string& error) {
  std::string result, value;
  for (;;) {
    const int loads = client_.mainFrameLoads;
    input_ = nextId_++;
    const int waitMs = MillisecondsUntil(deadline);
    const std::string expression = std::string(kArmFunction) + "(" + std::to_string(input_) + ", " + JsonQuote(type) +
                                   ", " + std::to_string(count) + ", " + (selector ? JsonQuote(*selector) : "null") +
                                   ", " + std::to_string(waitMs) + ", [" + Number(at.first) + ", " + Number(at.second) +
                                   "])";
    // The page's last look comes at the deadline: its answer is given a little longer.
    if (DevTools("Runtime.evaluate", EvaluateParams(expression, true), selector ? waitMs + kLookGraceMs : waitMs,
                 result, loads))
      break;
    // A page that goes (a navigation the last input started) takes its evaluations with it,
    // unanswered: the next page is asked anew.
    if (client_.mainFrameLoads != loads && !client_.terminated && Clock::now() < deadline) continue;
    error = Why(result);
    return false;
  }
  if (!JsonStringAt(result, {"result", "value"}, value) || !ReadInputReply(value, reply) || reply.id != input_) {
    error = "the page's answer is not readable";
    return false;
  }
  return true;
}

bool PageDriver::ArmAt(const char* type, int count, const std::string& selector, std::pair<double, double> at,
                       Clock::time_point deadline, InputReply& reply, std::string& error) {
  if (!Arm(type, count, &selector, at, deadline, reply, error)) {
    error = "cannot look for " + selector + ": " + error;
    return false;
  }
  if (reply.box == InputReply::kShown) return true;
  error = reply.box == InputReply::kNotShown ? "the element " + selector + " is not shown"
                                             : "no element matches " + selector;
  return false;
}

// Input reaches the page through the engine's queues, mouse and keys each in their own: the host
// goes on only once the page has seen the last event of an input, so that the next command finds
// what the input did, however slow the page is. An input into a frame of the page's own holds the
// host for at most two seconds; a page that has not seen the input by the command's time (its own
// listeners took it first) lets the host go on if it still answers; a page that does not answer at
// all (stuck in a script) cannot take input, and the command fails.
bool PageDriver::Settle(int loads, bool intoFrame, Clock::time_point deadline, std::string& error) {
  std::string result;
  const auto until = intoFrame ? std::min(deadline, Clock::now() + kUnseenInputWait) : deadline;
  // Any answer will do, or a new page: the page has seen the input, or is another page now.
  if (DevTools("Runtime.evaluate", EvaluateParams(SettledScript(input_), true), MillisecondsUntil(until), result,
               loads) ||
      client_.devToolsDone || client_.mainFrameLoads != loads || client_.terminated ||
      (shortcutsAt_ >= 0 && client_.shortcuts != shortcutsAt_))
    return true;
  // No word: the page has not seen the input, or cannot say so.
  if (DevTools("Runtime.evaluate", EvaluateParams(kCancelScript, false),
               std::max(MillisecondsUntil(deadline), kLookGraceMs), result))
    return true;
  error = "the page did not take the input: " + Why(result);
  return false;
}

bool PageDriver::Pointer(const HostCommand& c, int timeoutMs, std::string& error) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Presses closer together than the display's double-click time (GTK's default is 400 ms) count
  // as one multiple click, wherever they are: a click of its own comes that long after the last
  // press, as a hand's would. The element is looked for after that wait, so that its box is the
  // one at the press.
  constexpr auto kDoubleClickTime = std::chrono::milliseconds(500);
  if (Clock::now() - lastPress_ < kDoubleClickTime)
    client_.RunUntil([] { return false; }, MillisecondsUntil(lastPress_ + kDoubleClickTime) + 1);
  InputReply reply;
  if (!ArmAt("mouseup", c.pointer == HostCommand::kDoubleClick ? 2 : 1, c.name, c.points[0], deadline, reply, error))
    return false;
  const double* box = reply.rect;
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
  const int loads = client_.mainFrameLoads;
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
  lastPress_ = Clock::now();
  return Settle(loads, reply.frame, deadline, error);
}

bool PageDriver::Key(const HostCommand& c, int timeoutMs, std::string& error) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  InputReply reply;
  if (!Arm("keyup", 1, nullptr, {0, 0}, deadline, reply, error)) {
    error = "the page does not take input: " + error;
    return false;
  }
  const int loads = client_.mainFrameLoads;
  CefKeyEvent event;
  event.windows_key_code = c.count;
  event.modifiers = c.modifiers;
  event.type = KEYEVENT_RAWKEYDOWN;
  shortcutsAt_ = client_.shortcuts;
  browser_->GetHost()->SendKeyEvent(event);
  event.type = KEYEVENT_KEYUP;
  browser_->GetHost()->SendKeyEvent(event);
  const bool settled = Settle(loads, reply.frame, deadline, error);
  shortcutsAt_ = -1;
  return settled;
}

bool PageDriver::Drop(const HostCommand& c, int timeoutMs, std::string& error) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  CefRefPtr<CefDragData> data = CefDragData::Create();
  for (const std::string& file : c.entries) {
    std::error_code failed;
    const std::filesystem::path path = std::filesystem::absolute(file, failed);
    if (failed || !std::filesystem::exists(path, failed)) {
      error = "no such file to drop: " + file;
      return false;
    }
    data->AddFile(path.lexically_normal().string(), "");
  }
  InputReply reply;
  if (!ArmAt("dragover", 1, c.name, {0.5, 0.5}, deadline, reply, error)) return false;
  CefMouseEvent at;
  at.x = static_cast<int>(std::lround(reply.rect[0] + reply.rect[2] / 2));
  at.y = static_cast<int>(std::lround(reply.rect[1] + reply.rect[3] / 2));
  CefRefPtr<CefBrowserHost> host = browser_->GetHost();
  const int loads = client_.mainFrameLoads, drops = client_.drops;
  host->DragTargetDragEnter(data, at,
                            static_cast<cef_drag_operations_mask_t>(DRAG_OPERATION_COPY | DRAG_OPERATION_LINK));
  host->DragTargetDrop(at);
  if (!client_.RunUntil([&] { return client_.drops != drops; }, MillisecondsUntil(deadline))) {
    host->DragTargetDragLeave();
    if (client_.terminated) return true;
    error = "the drop did not reach the host";
    return false;
  }
  return Settle(loads, reply.frame, deadline, error);
}

bool PageDriver::Snapshot(const std::string& file, int timeoutMs, std::string& error) {
  std::string result, data, png;
  if (!DevTools("Page.captureScreenshot", "{}", timeoutMs, result)) {
    error = "no snapshot of the view: " + Why(result);
    return false;
  }
  if (!JsonStringAt(result, {"data"}, data) || !DecodeBase64(data, png) || png.empty()) {
    error = "the browser's snapshot is not readable";
    return false;
  }
  std::string why;
  if (WriteWholeFile(file, png, why)) return true;
  error = "cannot write the snapshot " + file + ": " + why;
  return false;
}

bool ReadInputReply(const std::string& json, InputReply& reply) {
  reply = InputReply();
  JsonText text(json);
  JsonNode* id = Member(text.Root(), "id");
  if (!HoldsType(id, G_TYPE_INT64) || json_node_get_int(id) < 1 || json_node_get_int(id) > INT_MAX) return false;
  reply.id = static_cast<int>(json_node_get_int(id));
  JsonNode* frame = Member(text.Root(), "frame");
  if (frame && !HoldsType(frame, G_TYPE_BOOLEAN)) return false;
  reply.frame = frame && json_node_get_boolean(frame);
  JsonNode* box = Member(text.Root(), "box");
  if (!box) return true;
  if (JSON_NODE_HOLDS_NULL(box)) {
    reply.box = InputReply::kNoElement;
    return true;
  }
  if (!JSON_NODE_HOLDS_ARRAY(box)) return false;
  JsonArray* numbers = json_node_get_array(box);
  const guint length = json_array_get_length(numbers);
  if (length == 0) {
    reply.box = InputReply::kNotShown;
    return true;
  }
  if (length != 4) return false;
  for (guint i = 0; i < 4; ++i) {
    JsonNode* n = json_array_get_element(numbers, i);
    if (!HoldsNumber(n) || !std::isfinite(json_node_get_double(n))) return false;
    reply.rect[i] = json_node_get_double(n);
  }
  if (reply.rect[2] <= 0 || reply.rect[3] <= 0) return false;
  reply.box = InputReply::kShown;
  return true;
}

bool JsonStringAt(const std::string& json, std::initializer_list<const char*> path, std::string& value) {
  JsonText text(json);
  JsonNode* node = text.Root();
  for (const char* name : path) node = Member(node, name);
  if (!HoldsType(node, G_TYPE_STRING)) return false;
  value = json_node_get_string(node);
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
