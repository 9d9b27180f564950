/*
 * Answers DevTools protocol calls by driving a WebKitGTK view. SendDevToolsMessage parses the
 * call, moves to the UI thread and starts the matching asynchronous engine operation with a
 * heap-allocated DevToolsJob. The operation's callback takes the job back, builds the JSON answer
 * and passes it to the observers through AnswerDevTools, with the call's id to pair the two.
 * Evaluation and screenshots are carried out; other methods get an error answer. JSON is read and
 * written by JavaScriptCore in a context apart from the pages.
 */
#include "platform/cef/runtime/browser/devtools.h"

#include <jsc/jsc.h>
#include <webkit/webkit.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/cef/runtime/browser/view_browser.h"
#include "platform/cef/runtime/common/gref.h"
#include "platform/cef/runtime/common/js_text.h"

namespace cefrt {
namespace {

// A context of its own for reading and writing JSON: the browser process runs no page scripts.
JSCContext* JsonContext() {
  static JSCContext* context = jsc_context_new();
  return context;
}

// A null value or a failed conversion gives an empty string; g_free accepts null.
std::string Text(JSCValue* value) {
  char* text = value ? jsc_value_to_string(value) : nullptr;
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

// Travels through the engine as the callback's user data. Its reference keeps the browser alive
// meanwhile, and the callback owns the job and frees it through a unique_ptr.
struct DevToolsJob {
  CefRefPtr<ViewBrowser> browser;
  int id;
};

// The engine's error as the job's answer, when the engine did not do it; true then.
bool AnsweredFailure(const DevToolsJob& job, bool done, GError* error, const char* otherwise) {
  // On failure this also frees the error, so the caller has only to return. Without an error from
  // the engine the text in otherwise is sent.
  if (done) return false;
  job.browser->AnswerDevTools(job.id, false, DevToolsError(error ? error->message : otherwise));
  if (error) g_error_free(error);
  return true;
}

// Answers an evaluation with its value, as the protocol's RemoteObject (by value).
void AnswerEvaluation(std::unique_ptr<DevToolsJob> job, JSCValue* value, GError* error) {
  if (AnsweredFailure(*job, value != nullptr, error, "evaluation failed")) return;
  // Null, arrays and functions all come out as "object". The number 42 gives
  // {"result":{"type":"number","value":42}}; undefined has no JSON form, so its answer carries the
  // type alone.
  const char* type = jsc_value_is_undefined(value) ? "undefined"
                     : jsc_value_is_number(value)  ? "number"
                     : jsc_value_is_string(value)  ? "string"
                     : jsc_value_is_boolean(value) ? "boolean"
                                                   : "object";
  std::string answer = std::string("{\"result\":{\"type\":\"") + type + "\"";
  if (!jsc_value_is_undefined(value)) {
    char* json = jsc_value_to_json(value, 0);
    answer += std::string(",\"value\":") + (json ? json : "null");
    g_free(json);
  }
  answer += "}}";
  // The finish call gave this reference to the callback, so it is released here, after the last
  // use of the value.
  g_object_unref(value);
  job->browser->AnswerDevTools(job->id, true, answer);
}

void OnEvaluatedForDevTools(GObject* view, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  AnswerEvaluation(std::unique_ptr<DevToolsJob>(static_cast<DevToolsJob*>(data)), value, error);
}

// Here the value is what the promise settled to; a rejected promise arrives as an error and takes
// the failure path.
void OnAwaitedForDevTools(GObject* view, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  AnswerEvaluation(std::unique_ptr<DevToolsJob>(static_cast<DevToolsJob*>(data)), value, error);
}

void OnSnapshot(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<DevToolsJob> job(static_cast<DevToolsJob*>(data));
  GError* error = nullptr;
  GdkTexture* texture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (AnsweredFailure(*job, texture != nullptr, error, "no snapshot")) return;
  GBytes* png = gdk_texture_save_to_png_bytes(texture);
  g_object_unref(texture);
  gsize size = 0;
  const guchar* bytes = static_cast<const guchar*>(g_bytes_get_data(png, &size));
  gchar* base64 = g_base64_encode(bytes, size);
  g_bytes_unref(png);
  // Base64 has no quotes, backslashes or control characters, so it can stand in the JSON string
  // without escaping.
  job->browser->AnswerDevTools(job->id, true, std::string("{\"data\":\"") + base64 + "\"}");
  g_free(base64);
}

// The lifetime of this object is the subscription: when the host drops the last reference, the
// observer is removed.
class Registration : public CefRegistration {
 public:
  Registration(CefRefPtr<ViewBrowser> browser, CefDevToolsMessageObserver* observer)
      : browser_(std::move(browser)), observer_(observer) {}
  ~Registration() override {
    // The removal may run after this object is gone, so the closure captures copies and not the
    // object itself.
    CefRefPtr<ViewBrowser> browser = browser_;
    CefDevToolsMessageObserver* observer = observer_;
    OnUiThread([browser, observer] { browser->RemoveDevToolsObserver(observer); });
  }

 private:
  CefRefPtr<ViewBrowser> browser_;
  CefDevToolsMessageObserver* observer_;  // compared, never called through
  IMPLEMENT_REFCOUNTING(Registration);
};

}  // namespace

bool ParseDevToolsMessage(std::string_view json, DevToolsCall& call) {
  const std::string text = RepairUtf8(json);
  JSCContext* context = JsonContext();
  auto message = GRef<JSCValue>::Adopt(jsc_value_new_from_json(context, text.c_str()));
  if (jsc_context_get_exception(context)) {
    // A parse error stays in the shared context; left there, it would make the test above fail for
    // the next message as well.
    jsc_context_clear_exception(context);
    return false;
  }
  if (!message || !jsc_value_is_object(message.get())) return false;
  auto id = GRef<JSCValue>::Adopt(jsc_value_object_get_property(message.get(), "id"));
  auto method = GRef<JSCValue>::Adopt(jsc_value_object_get_property(message.get(), "method"));
  if (!id || !jsc_value_is_number(id.get()) || !method || !jsc_value_is_string(method.get())) return false;
  const double number = jsc_value_to_double(id.get());
  // Makes the cast to int exact: 3.5, -1 and 2147483648 are all refused.
  if (number != std::floor(number) || number < 0 || number > 2147483647.0) return false;
  call.id = static_cast<int>(number);
  call.method = Text(method.get());
  // The caller may reuse a call, so the optional fields are reset before params is looked at.
  call.expression.clear();
  call.awaitPromise = false;
  auto params = GRef<JSCValue>::Adopt(jsc_value_object_get_property(message.get(), "params"));
  // Missing or mistyped parameters do not fail the parse, they leave the defaults: an awaitPromise
  // of 1 is not a boolean and counts as false.
  if (params && jsc_value_is_object(params.get())) {
    auto expression = GRef<JSCValue>::Adopt(jsc_value_object_get_property(params.get(), "expression"));
    if (expression && jsc_value_is_string(expression.get())) call.expression = Text(expression.get());
    auto await = GRef<JSCValue>::Adopt(jsc_value_object_get_property(params.get(), "awaitPromise"));
    call.awaitPromise = await && jsc_value_is_boolean(await.get()) && jsc_value_to_boolean(await.get());
  }
  return true;
}

std::string JsonString(std::string_view text) {
  const std::string repaired = RepairUtf8(text);
  // Passed with its length, so a zero byte inside the text does not cut it short. The engine then
  // adds the quotes and escapes: a"b becomes "a\"b".
  GBytes* bytes = g_bytes_new(repaired.data(), repaired.size());
  auto value = GRef<JSCValue>::Adopt(jsc_value_new_string_from_bytes(JsonContext(), bytes));
  g_bytes_unref(bytes);
  char* json = value ? jsc_value_to_json(value.get(), 0) : nullptr;
  std::string out = json ? json : "\"\"";
  g_free(json);
  return out;
}

std::string DevToolsError(std::string_view message) {
  return "{\"code\":-32000,\"message\":" + JsonString(message) + "}";
}

// True means that the message was well formed, not that the call succeeded; the outcome, even for
// an unknown method, comes through the observers. The message is parsed before the task is queued,
// so the caller's buffer is not needed after the return.
bool ViewBrowser::SendDevToolsMessage(const void* message, size_t message_size) {
  DevToolsCall call;
  if (!message || !ParseDevToolsMessage(std::string_view(static_cast<const char*>(message), message_size), call))
    return false;
  CefRefPtr<ViewBrowser> self(this);
  OnUiThread([self, call] {
    // The view may be gone by the time the task runs; the call then gets no answer.
    if (!self->view_) return;
    if (call.method == "Runtime.evaluate" && call.awaitPromise) {
      // The engine awaits what a function returns: the expression becomes one, on lines of its
      // own so that a comment closing it cannot swallow the parenthesis.
      const std::string body = "return (\n" + call.expression + "\n);";
      webkit_web_view_call_async_javascript_function(self->view_, body.data(), static_cast<gssize>(body.size()),
                                                     nullptr, nullptr, nullptr, nullptr, OnAwaitedForDevTools,
                                                     new DevToolsJob{self, call.id});
    } else if (call.method == "Runtime.evaluate") {
      webkit_web_view_evaluate_javascript(self->view_, call.expression.data(),
                                          static_cast<gssize>(call.expression.size()), nullptr, nullptr, nullptr,
                                          OnEvaluatedForDevTools, new DevToolsJob{self, call.id});
    } else if (call.method == "Page.captureScreenshot") {
      webkit_web_view_get_snapshot(self->view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                   OnSnapshot, new DevToolsJob{self, call.id});
    } else {
      self->AnswerDevTools(call.id, false, DevToolsError("'" + call.method + "' wasn't found"));
    }
  });
  return true;
}

CefRefPtr<CefRegistration> ViewBrowser::AddDevToolsMessageObserver(CefRefPtr<CefDevToolsMessageObserver> observer) {
  if (!observer) return nullptr;
  CefRefPtr<ViewBrowser> self(this);
  OnUiThread([self, observer] {
    // The list is changed on the UI thread and holds the counted reference. The Registration
    // returned below keeps only the address, to find the entry again.
    if (self->view_) self->observers_.push_back(observer);
  });
  return new Registration(this, observer.get());
}

void ViewBrowser::RemoveDevToolsObserver(CefDevToolsMessageObserver* observer) {
  std::erase_if(observers_, [observer](const auto& o) { return o.get() == observer; });
}

void ViewBrowser::AnswerDevTools(int id, bool success, const std::string& result) {
  // An observer may add or remove observers while it is called, which would invalidate a loop over
  // the member. The copy also keeps a removed observer alive until the loop ends, and it still
  // hears this answer.
  std::vector<CefRefPtr<CefDevToolsMessageObserver>> observers = observers_;
  for (auto& o : observers) o->OnDevToolsMethodResult(this, id, success, result.data(), result.size());
}

}  // namespace cefrt
