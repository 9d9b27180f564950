#include "platform/cef/runtime/browser/devtools.h"

#include <jsc/jsc.h>

#include <cmath>

#include "platform/cef/runtime/common/gref.h"
#include "platform/cef/runtime/common/js_text.h"

namespace cefrt {
namespace {

// A context of its own for reading and writing JSON: the browser process runs no page scripts.
JSCContext* JsonContext() {
  static JSCContext* context = jsc_context_new();
  return context;
}

std::string Text(JSCValue* value) {
  char* text = value ? jsc_value_to_string(value) : nullptr;
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

}  // namespace

bool ParseDevToolsMessage(std::string_view json, DevToolsCall& call) {
  const std::string text = RepairUtf8(json);
  JSCContext* context = JsonContext();
  auto message = GRef<JSCValue>::Adopt(jsc_value_new_from_json(context, text.c_str()));
  if (jsc_context_get_exception(context)) {
    jsc_context_clear_exception(context);
    return false;
  }
  if (!message || !jsc_value_is_object(message.get())) return false;
  auto id = GRef<JSCValue>::Adopt(jsc_value_object_get_property(message.get(), "id"));
  auto method = GRef<JSCValue>::Adopt(jsc_value_object_get_property(message.get(), "method"));
  if (!id || !jsc_value_is_number(id.get()) || !method || !jsc_value_is_string(method.get())) return false;
  const double number = jsc_value_to_double(id.get());
  if (number != std::floor(number) || number < 0 || number > 2147483647.0) return false;
  call.id = static_cast<int>(number);
  call.method = Text(method.get());
  call.expression.clear();
  auto params = GRef<JSCValue>::Adopt(jsc_value_object_get_property(message.get(), "params"));
  if (params && jsc_value_is_object(params.get())) {
    auto expression = GRef<JSCValue>::Adopt(jsc_value_object_get_property(params.get(), "expression"));
    if (expression && jsc_value_is_string(expression.get())) call.expression = Text(expression.get());
  }
  return true;
}

std::string JsonString(std::string_view text) {
  const std::string repaired = RepairUtf8(text);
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

}  // namespace cefrt
