#include "platform/cef/runtime/renderer/v8_value.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/cef/runtime/common/js_text.h"
#include "platform/cef/runtime/renderer/v8_context.h"

namespace cefrt {
namespace {

// JavaScript's ToInt32.
int32_t ToInt32(double d) {
  if (!std::isfinite(d)) return 0;
  double m = std::fmod(std::trunc(d), 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(m));
}

// The one number type: an int is an integral number in int32 range, and -0 is none.
bool IsInt32(double d) {
  return d >= -2147483648.0 && d <= 2147483647.0 && d == std::trunc(d) && !(d == 0 && std::signbit(d));
}
bool IsUInt32(double d) { return d >= 0 && d <= 4294967295.0 && d == std::trunc(d) && !std::signbit(d); }

// Calls `helper` with `args`; the result, or null (and no exception left behind) when it threw.
GRef<JSCValue> Call(JSCValue* helper, std::initializer_list<JSCValue*> args) {
  JSCContext* jsc = jsc_value_get_context(helper);
  jsc_context_clear_exception(jsc);
  auto result = GRef<JSCValue>::Adopt(
      jsc_value_function_callv(helper, static_cast<guint>(args.size()), const_cast<JSCValue**>(args.begin())));
  if (jsc_context_get_exception(jsc)) {
    jsc_context_clear_exception(jsc);
    return {};
  }
  return result;
}

bool CallForBool(JSCValue* helper, std::initializer_list<JSCValue*> args) {
  GRef<JSCValue> result = Call(helper, args);
  return result && jsc_value_is_boolean(result.get()) && jsc_value_to_boolean(result.get());
}

GRef<JSCValue> NewString(JSCContext* jsc, const std::string& text) {
  // The engine reads malformed UTF-8 as an empty string; C++ text always arrives, repaired.
  std::string repaired;
  if (!IsWellFormedUtf8(text)) repaired = RepairUtf8(text);
  const std::string& valid = repaired.empty() ? text : repaired;
  GBytes* bytes = g_bytes_new_static(valid.data(), valid.size());  // copied by the engine
  auto value = GRef<JSCValue>::Adopt(jsc_value_new_string_from_bytes(jsc, bytes));
  g_bytes_unref(bytes);
  return value;
}

// Property names go through the GLib API as C strings; one with a NUL in it takes a helper.
bool NeedsHelper(const std::string& key) { return key.find('\0') != std::string::npos; }

// Runs `make` in the current context (else the engine's own) and wraps what it makes; null off the
// engine's thread or when making it threw.
template <class Make>
CefRefPtr<CefV8Value> Create(Make make) {
  Engine* engine = Engine::Get();
  if (!engine) return nullptr;
  JSCContext* jsc = engine->CreationContext();
  jsc_context_clear_exception(jsc);
  GRef<JSCValue> v = make(jsc);
  if (jsc_context_get_exception(jsc)) {
    jsc_context_clear_exception(jsc);
    return nullptr;
  }
  return Value::Make(engine, std::move(v));
}

}  // namespace

std::string StringOf(JSCValue* string) {
  // Through JSON.stringify, which escapes unpaired surrogates (the GLib API's own conversion stops
  // at the first): the quickest way for the texts a page passes as a rule.
  std::string out;
  if (char* json = jsc_value_to_json(string, 0)) {
    if (!DecodeJsonString(json, out)) out.clear();
    g_free(json);
    return out;
  }
  // A text too large for that (a few hundred MB: a whole scene) is read as bytes, NUL characters
  // and all, its unpaired surrogates made U+FFFD first.
  jsc_context_clear_exception(jsc_value_get_context(string));
  Engine* engine = Engine::Existing();
  GRef<JSCValue> whole =
      engine && engine->WellFormedHelper() ? Call(engine->WellFormedHelper(), {string}) : GRef<JSCValue>();
  if (GBytes* bytes = whole && jsc_value_is_string(whole.get()) ? jsc_value_to_string_as_bytes(whole.get()) : nullptr) {
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    if (size) out.assign(data, size);
    g_bytes_unref(bytes);
  }
  return out;
}

Value::Value(Engine* engine, GRef<JSCValue> value) : engine_(engine), value_(std::move(value)) { engine_->Track(this); }

Value::~Value() {
  if (engine_) engine_->Untrack(this);
}

Value::Kind Value::KindOf() {
  JSCValue* v = Live();
  if (!v) return Kind::kUnknown;
  if (kind_ != Kind::kUnknown) return kind_;
  // The kinds arguments usually have come first.
  if (jsc_value_is_string(v)) {
    kind_ = Kind::kString;
  } else if (jsc_value_is_number(v)) {
    kind_ = Kind::kNumber;
    number_ = jsc_value_to_double(v);
  } else if (jsc_value_is_object(v)) {
    kind_ = Kind::kObject;
  } else if (jsc_value_is_boolean(v)) {
    kind_ = Kind::kBool;
    flag_ = jsc_value_to_boolean(v);
  } else if (jsc_value_is_undefined(v)) {
    kind_ = Kind::kUndefined;
  } else if (jsc_value_is_null(v)) {
    kind_ = Kind::kNull;
  }
  return kind_;  // kUnknown for what the API has no kind for (symbols, big integers)
}

bool Value::IsUndefined() { return KindOf() == Kind::kUndefined; }
bool Value::IsNull() { return KindOf() == Kind::kNull; }
bool Value::IsBool() { return KindOf() == Kind::kBool; }
bool Value::IsInt() { return KindOf() == Kind::kNumber && IsInt32(number_); }
bool Value::IsUInt() { return KindOf() == Kind::kNumber && IsUInt32(number_); }
bool Value::IsDouble() { return KindOf() == Kind::kNumber; }

bool Value::IsDate() {
  // By the Date brand, as Date.prototype.getTime checks it: a Date of any global, and nothing that
  // only looks like one.
  JSCValue* obj = Object();
  return obj && CallForBool(engine_->IsDateHelper(), {obj});
}

bool Value::IsString() { return KindOf() == Kind::kString; }

bool Value::IsObject() { return Object() != nullptr; }

bool Value::IsArray() {
  JSCValue* obj = Object();
  return obj && jsc_value_is_array(obj);
}

bool Value::IsArrayBuffer() {
  JSCValue* obj = Object();
  return obj && jsc_value_is_array_buffer(obj);
}

bool Value::IsFunction() {
  JSCValue* obj = Object();
  return obj && jsc_value_is_function(obj);
}

bool Value::IsSame(CefRefPtr<CefV8Value> that) {
  JSCValue* a = Live();
  JSCValue* b = Value::Of(that);
  return a && b && CallForBool(engine_->SameValueHelper(), {a, b});  // Object.is
}

bool Value::GetBoolValue() { return KindOf() == Kind::kBool && flag_; }

int32_t Value::GetIntValue() {
  Kind kind = KindOf();
  return kind == Kind::kNumber ? ToInt32(number_) : kind == Kind::kBool ? flag_ : 0;
}

double Value::GetDoubleValue() { return KindOf() == Kind::kNumber ? number_ : 0.0; }

CefString Value::GetStringValue() {
  return KindOf() == Kind::kString ? CefString(StringOf(value_.get())) : CefString();
}

bool Value::HasValue(const CefString& key) {
  JSCValue* obj = Object();
  if (!obj) return false;
  GRef<JSCValue> name = NewString(jsc_value_get_context(obj), key.ToString());
  return name && CallForBool(engine_->HasHelper(), {obj, name.get()});  // Reflect.has
}

bool Value::DeleteValue(const CefString& key) {
  JSCValue* obj = Object();
  if (!obj) return false;
  GRef<JSCValue> name = NewString(jsc_value_get_context(obj), key.ToString());
  return name && CallForBool(engine_->DeleteHelper(), {obj, name.get()});  // Reflect.deleteProperty
}

CefRefPtr<CefV8Value> Value::GetValue(const CefString& key) {
  JSCValue* obj = Object();
  if (!obj) return nullptr;
  JSCContext* jsc = jsc_value_get_context(obj);
  GRef<JSCValue> v;
  if (NeedsHelper(key)) {
    GRef<JSCValue> name = NewString(jsc, key.ToString());
    v = Call(engine_->GetHelper(), {obj, name.get()});  // Reflect.get
    if (!v) return nullptr;
  } else {
    jsc_context_clear_exception(jsc);
    v = GRef<JSCValue>::Adopt(jsc_value_object_get_property(obj, RepairUtf8(key.ToString()).c_str()));
    // A throwing getter reads as a failure, not as an exception in C++.
    if (jsc_context_get_exception(jsc)) {
      jsc_context_clear_exception(jsc);
      return nullptr;
    }
  }
  return Make(engine_, std::move(v));
}

CefRefPtr<CefV8Value> Value::GetValue(int index) {
  JSCValue* obj = Object();
  if (!obj || index < 0) return nullptr;
  JSCContext* jsc = jsc_value_get_context(obj);
  jsc_context_clear_exception(jsc);
  auto v = GRef<JSCValue>::Adopt(jsc_value_object_get_property_at_index(obj, static_cast<guint>(index)));
  if (jsc_context_get_exception(jsc)) {
    jsc_context_clear_exception(jsc);
    return nullptr;
  }
  return Make(engine_, std::move(v));
}

bool Value::SetValue(const CefString& key, CefRefPtr<CefV8Value> value, cef_v8_propertyattribute_t attribute) {
  JSCValue* obj = Object();
  JSCValue* v = Value::Of(value);
  if (!obj || !v) return false;
  const bool enumerable = !(attribute & V8_PROPERTY_ATTRIBUTE_DONTENUM);
  const bool writable = !(attribute & V8_PROPERTY_ATTRIBUTE_READONLY);
  const bool configurable = !(attribute & V8_PROPERTY_ATTRIBUTE_DONTDELETE);
  JSCContext* jsc = jsc_value_get_context(obj);
  if (NeedsHelper(key)) {
    GRef<JSCValue> name = NewString(jsc, key.ToString());
    GRef<JSCValue> flags[] = {GRef<JSCValue>::Adopt(jsc_value_new_boolean(jsc, enumerable)),
                              GRef<JSCValue>::Adopt(jsc_value_new_boolean(jsc, writable)),
                              GRef<JSCValue>::Adopt(jsc_value_new_boolean(jsc, configurable))};
    return CallForBool(engine_->DefineHelper(), {obj, name.get(), v, flags[0].get(), flags[1].get(), flags[2].get()});
  }
  int flags = (enumerable ? JSC_VALUE_PROPERTY_ENUMERABLE : 0) | (writable ? JSC_VALUE_PROPERTY_WRITABLE : 0) |
              (configurable ? JSC_VALUE_PROPERTY_CONFIGURABLE : 0);
  jsc_context_clear_exception(jsc);
  // Defined, not assigned: setters and read-only properties up the prototype chain take no part.
  jsc_value_object_define_property_data(obj, RepairUtf8(key.ToString()).c_str(),
                                        static_cast<JSCValuePropertyFlags>(flags), v);
  if (jsc_context_get_exception(jsc)) {
    jsc_context_clear_exception(jsc);
    return false;
  }
  return true;
}

bool Value::SetValue(int index, CefRefPtr<CefV8Value> value) {
  JSCValue* obj = Object();
  JSCValue* v = Value::Of(value);
  if (!obj || !v || index < 0) return false;
  JSCContext* jsc = jsc_value_get_context(obj);
  jsc_context_clear_exception(jsc);
  jsc_value_object_set_property_at_index(obj, static_cast<guint>(index), v);
  if (jsc_context_get_exception(jsc)) {
    jsc_context_clear_exception(jsc);
    return false;
  }
  return true;
}

bool Value::GetKeys(std::vector<CefString>& keys) {
  keys.clear();
  JSCValue* obj = Object();
  if (!obj) return false;
  GRef<JSCValue> names = Call(engine_->KeysHelper(), {obj});  // Object.keys: own, enumerable, in order
  if (!names) return false;
  JSCContext* jsc = jsc_value_get_context(names.get());
  auto length = GRef<JSCValue>::Adopt(jsc_value_object_get_property(names.get(), "length"));
  const double count = length ? jsc_value_to_double(length.get()) : 0;
  for (guint i = 0; i < count; ++i) {
    auto name = GRef<JSCValue>::Adopt(jsc_value_object_get_property_at_index(names.get(), i));
    if (name && jsc_value_is_string(name.get())) keys.emplace_back(StringOf(name.get()));
  }
  jsc_context_clear_exception(jsc);
  return true;
}

int Value::GetArrayLength() {
  if (!IsArray()) return 0;
  JSCValue* obj = Object();
  JSCContext* jsc = jsc_value_get_context(obj);
  auto length = GRef<JSCValue>::Adopt(jsc_value_object_get_property(obj, "length"));
  jsc_context_clear_exception(jsc);
  const double n = length && jsc_value_is_number(length.get()) ? jsc_value_to_double(length.get()) : 0;
  return static_cast<int>(std::min(n, 2147483647.0));
}

size_t Value::GetArrayBufferByteLength() {
  JSCValue* obj = Object();
  return obj && jsc_value_is_array_buffer(obj) ? jsc_value_array_buffer_get_size(obj) : 0;
}

CefString Value::GetFunctionName() {
  if (!IsFunction()) return {};
  CefRefPtr<CefV8Value> name = GetValue("name");
  return name ? name->GetStringValue() : CefString();
}

CefRefPtr<CefV8Value> Value::ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> object,
                                                        const CefV8ValueList& arguments) {
  exception_ = nullptr;
  if (!IsFunction()) return nullptr;
  JSCValue* function = value_.get();
  auto* home = static_cast<Context*>(context.get());
  if (home && !home->Global()) return nullptr;  // a context the engine has let go of
  std::vector<JSCValue*> args;
  args.reserve(arguments.size());
  for (const CefRefPtr<CefV8Value>& a : arguments) {
    JSCValue* v = Value::Of(a);
    args.push_back(v ? v : engine_->Undefined());
  }
  GRef<JSCValue> result;
  JSCContext* reporter;
  if (!object && !home) {
    // The GLib API calls with the global of the context the function was reached through as
    // receiver: the function's own, for one read from a global or made by the page (a strict-mode
    // function sees it too, as in the framework, where it is the global).
    reporter = jsc_value_get_context(function);
    jsc_context_clear_exception(reporter);
    result = GRef<JSCValue>::Adopt(jsc_value_function_callv(function, static_cast<guint>(args.size()), args.data()));
  } else {
    // No receiver: undefined, which a sloppy-mode function sees as its own global.
    JSCValue* receiver = object ? Value::Of(object) : nullptr;
    if (!receiver) receiver = engine_->Undefined();
    // Reflect.apply of the global the call is made in, so that the result is reached through it.
    const Helpers& helpers = home ? home->GetHelpers() : engine_->HelpersOf(jsc_value_get_context(function));
    reporter = jsc_value_get_context(helpers.apply.get());
    GPtrArray* list = g_ptr_array_sized_new(static_cast<guint>(args.size()));
    for (JSCValue* a : args) g_ptr_array_add(list, a);
    auto array = GRef<JSCValue>::Adopt(jsc_value_new_array_from_garray(reporter, list));
    g_ptr_array_unref(list);
    JSCValue* call[] = {function, receiver, array.get()};
    jsc_context_clear_exception(reporter);
    result = GRef<JSCValue>::Adopt(jsc_value_function_callv(helpers.apply.get(), 3, call));
  }
  if ((exception_ = TakeException(reporter))) return nullptr;
  return Make(engine_, std::move(result));
}

CefRefPtr<CefV8Value> MakeUndefined() {
  Engine* engine = Engine::Get();
  return engine ? Value::MakeKnown(engine, GRef<JSCValue>(engine->Undefined()), Value::Kind::kUndefined) : nullptr;
}
CefRefPtr<CefV8Value> MakeNull() {
  Engine* engine = Engine::Get();
  return engine ? Value::MakeKnown(engine, GRef<JSCValue>(engine->Null()), Value::Kind::kNull) : nullptr;
}
CefRefPtr<CefV8Value> MakeBool(bool value) {
  Engine* engine = Engine::Get();
  return engine ? Value::MakeKnown(engine, GRef<JSCValue>(engine->Bool(value)), Value::Kind::kBool, 0, value) : nullptr;
}
CefRefPtr<CefV8Value> MakeInt(int32_t value) { return MakeDouble(value); }
CefRefPtr<CefV8Value> MakeUInt(uint32_t value) { return MakeDouble(value); }
CefRefPtr<CefV8Value> MakeDouble(double value) {
  // One number type: what kind of number it is follows from its value.
  Engine* engine = Engine::Get();
  if (!engine) return nullptr;
  return Value::MakeKnown(engine, GRef<JSCValue>::Adopt(jsc_value_new_number(engine->CreationContext(), value)),
                          Value::Kind::kNumber, value);
}
CefRefPtr<CefV8Value> MakeString(const CefString& value) {
  return Create([&](JSCContext* jsc) { return NewString(jsc, value.ToString()); });
}
CefRefPtr<CefV8Value> MakeObject() {
  return Create([](JSCContext* jsc) { return GRef<JSCValue>::Adopt(jsc_value_new_object(jsc, nullptr, nullptr)); });
}
CefRefPtr<CefV8Value> MakeArray(int length) {
  return Create([=](JSCContext* jsc) {
    auto array = GRef<JSCValue>::Adopt(jsc_value_new_array(jsc, G_TYPE_NONE));
    if (array && length > 0) {
      auto n = GRef<JSCValue>::Adopt(jsc_value_new_number(jsc, length));
      jsc_value_object_set_property(array.get(), "length", n.get());
    }
    return array;
  });
}
CefRefPtr<CefV8Value> MakeArrayBufferCopy(const void* buffer, size_t length) {
  return Create([=](JSCContext* jsc) {
    // Made as the bytes of a Uint8Array: the engine allocates them in its own heap.
    auto bytes = GRef<JSCValue>::Adopt(jsc_value_new_typed_array(jsc, JSC_TYPED_ARRAY_UINT8, length));
    if (!bytes) return GRef<JSCValue>();
    if (length && buffer) {
      gsize count = 0;
      void* data = jsc_value_typed_array_get_data(bytes.get(), &count);
      if (!data || count != length) return GRef<JSCValue>();
      std::memcpy(data, buffer, length);
    }
    return GRef<JSCValue>::Adopt(jsc_value_typed_array_get_buffer(bytes.get()));
  });
}
CefRefPtr<CefV8Value> MakeArrayBuffer(void* buffer, size_t length, CefRefPtr<CefV8ArrayBufferReleaseCallback> release) {
  // Memory from outside must never become an engine buffer (WebKit's web processes abort on it), so
  // the bytes are copied and the caller's memory goes back at once. A failed copy keeps it.
  CefRefPtr<CefV8Value> copy = MakeArrayBufferCopy(buffer, buffer ? length : 0);
  if (copy && release && buffer) release->ReleaseBuffer(buffer);
  return copy;
}

}  // namespace cefrt
