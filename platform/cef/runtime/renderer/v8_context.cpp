/*
 * Runs script in a JavaScriptCore global and turns what it throws into reports that C++ can hold.
 * An evaluation clears any old exception, runs the code, then takes the new exception or wraps the
 * result. A context is registered with the engine while it lives; once the engine has let go of
 * it, evaluating, entering or asking for the global gives false or null.
 */
#include "platform/cef/runtime/renderer/v8_context.h"

#include "platform/cef/runtime/common/js_text.h"
#include "platform/cef/runtime/renderer/v8_value.h"

namespace cefrt {

CefRefPtr<CefV8Exception> TakeException(JSCContext* context) {
  JSCException* pending = context ? jsc_context_get_exception(context) : nullptr;
  if (!pending) return nullptr;
  // Takes its own reference, as clearing the context drops the one it held on the exception.
  GRef<JSCException> exception(pending);
  jsc_context_clear_exception(context);
  // Errors read as Error.prototype.toString would show them ("TypeError: x"); anything else thrown
  // as its string form.
  const char* name = jsc_exception_get_name(exception.get());
  const char* message = jsc_exception_get_message(exception.get());
  std::string text;
  if (name && message) {
    // The name "Error" with an empty message reads "Error"; an empty name with the message "x"
    // reads "x".
    text = !*name ? message : !*message ? name : std::string(name) + ": " + message;
  } else if (char* shown = jsc_exception_to_string(exception.get())) {
    text = shown;
    g_free(shown);
  }
  const char* file = jsc_exception_get_source_uri(exception.get());
  int line = static_cast<int>(jsc_exception_get_line_number(exception.get()));
  jsc_context_clear_exception(context);  // reading the error's properties may have thrown again
  return new Exception(text, file ? file : "", line);
}

Context::Context(Engine* engine, GRef<JSCContext> context, CefFrame* frame)
    : engine_(engine), context_(std::move(context)), frame_(frame) {
  global_ = GRef<JSCValue>::Adopt(jsc_context_get_global_object(context_.get()));
  helpers_ = engine_->MakeHelpers(context_.get());
  engine_->Track(this);
}

Context::~Context() {
  if (engine_) engine_->Untrack(this);
}

void Context::LetGo() {
  // The values go before the context they belong to; the null engine then makes the destructor
  // skip Untrack.
  helpers_ = {};
  global_.reset();
  context_.reset();
  engine_ = nullptr;
}

CefRefPtr<CefV8Value> Context::GetGlobal() {
  if (!engine_ || !engine_->OnEngineThread()) return nullptr;
  return Value::Make(engine_, global_);
}

bool Context::Enter() { return engine_ && engine_->OnEngineThread() && engine_->Enter(this); }
bool Context::Exit() { return engine_ && engine_->OnEngineThread() && engine_->Exit(this); }

bool Context::Eval(const CefString& code, const CefString& script_url, int start_line, CefRefPtr<CefV8Value>& retval,
                   CefRefPtr<CefV8Exception>& exception) {
  retval = nullptr;
  exception = nullptr;
  // False can come with no exception, as here when the script never ran, so callers must check
  // `exception` before reading it.
  if (!engine_ || !engine_->OnEngineThread() || !context_) return false;
  JSCContext* jsc = context_.get();
  // The engine reads malformed UTF-8 as no script at all; a page's stray bytes become U+FFFD.
  const std::string& text = code.ToString();
  std::string repaired;
  if (!IsWellFormedUtf8(text)) repaired = RepairUtf8(text);
  // Empty means no repair was needed: a malformed text repairs to at least one U+FFFD.
  const std::string& source = repaired.empty() ? text : repaired;
  // An exception left by earlier code would otherwise be blamed on this script.
  jsc_context_clear_exception(jsc);
  auto result = GRef<JSCValue>::Adopt(jsc_context_evaluate_with_source_uri(
      jsc, source.data(), static_cast<gssize>(source.size()), RepairUtf8(script_url.ToString()).c_str(),
      start_line > 0 ? unsigned(start_line) : 1u));
  if ((exception = TakeException(jsc))) return false;
  retval = Value::Make(engine_, std::move(result));
  return retval != nullptr;
}

}  // namespace cefrt
