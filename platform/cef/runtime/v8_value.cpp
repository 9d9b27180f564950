/*
 * Implements the V8 value API on SpiderMonkey. The Make functions build a JS value through Create,
 * which finds the engine, enters a realm and hands the result to Value::Make. The object
 * operations go the other way: they get the raw object from Object(), enter its realm, root it,
 * and only then call into the engine. Failures come back as null, false or an empty result with
 * the pending exception cleared, so that the next engine call doesn't inherit it;
 * ExecuteFunctionWithContext instead keeps the exception on the function value.
 */
#include <js/Array.h>
#include <js/ArrayBuffer.h>
#include <js/CallAndConstruct.h>
#include <js/Conversions.h>
#include <js/Date.h>
#include <js/Equality.h>
#include <js/PropertyAndElement.h>
#include <jsfriendapi.h>
#include <mozilla/FloatingPoint.h>

#include <cstring>

#include "platform/cef/runtime/engine.h"

namespace cefrt {
namespace {

// The length goes along with the characters, so a NUL inside a key doesn't end it. Text that
// spells an array index becomes an integer id, so GetValue("0") and GetValue(0) reach the same
// element.
bool ToId(JSContext* cx, const CefString& key, JS::MutableHandleId id) {
  JS::RootedString s(cx, JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(key.c_str(), key.length())));
  return s && JS_StringToId(cx, s, id);
}

std::string Utf8(JSContext* cx, JS::HandleString s) {
  JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, s);
  return chars ? std::string(chars.get()) : std::string();
}

// Runs `make` in some realm of the engine and wraps what it makes; null off the engine's thread.
template <class Make>
CefRefPtr<CefV8Value> Create(Make make) {
  Engine* engine = Engine::Get();
  if (!engine) return nullptr;
  AnyRealm realm(engine);
  JS::RootedValue v(engine->cx());
  if (!make(engine->cx(), &v)) {
    JS_ClearPendingException(engine->cx());
    return nullptr;
  }
  return Value::Make(engine, v);
}

// Travels with an external buffer as its user data and keeps the release callback referenced
// meanwhile. FreeExternal deletes it, or MakeArrayBuffer does when no buffer came into being.
struct ExternalBuffer {
  CefRefPtr<CefV8ArrayBufferReleaseCallback> release;
};

void FreeExternal(void* contents, void* user_data) {
  auto* external = static_cast<ExternalBuffer*>(user_data);
  if (external->release) external->release->ReleaseBuffer(contents);
  delete external;
}

}  // namespace

// The gate for the object operations: null for a primitive and off the engine's thread. The
// pointer is raw, so a caller must root it before anything that can collect garbage.
JSObject* Value::Object() const {
  return value_.isObject() && engine_->OnEngineThread() ? &value_.toObject() : nullptr;
}

bool Value::IsInt() {
  int32_t i;
  return value_.isInt32() || (value_.isDouble() && mozilla::NumberIsInt32(value_.toDouble(), &i));
}

// Numbers are judged by value, not by how they are stored. The range test comes before the cast
// because converting an out-of-range double or NaN to uint32_t is undefined. 2147483648.0 passes,
// 7.5 fails the round trip, and -0 equals 0 but is turned away by the last test.
bool Value::IsUInt() {
  if (value_.isInt32()) return value_.toInt32() >= 0;
  if (!value_.isDouble()) return false;
  double d = value_.toDouble();
  return d >= 0 && d <= 4294967295.0 && d == static_cast<double>(static_cast<uint32_t>(d)) &&
         !mozilla::IsNegativeZero(d);
}

bool Value::IsDate() {
  JSObject* obj = Object();
  if (!obj) return false;
  JS::RootedObject o(engine_->cx(), obj);
  bool is_date = false;
  return JS::ObjectIsDate(engine_->cx(), o, &is_date) && is_date;
}

bool Value::IsArray() {
  JSObject* obj = Object();
  if (!obj) return false;
  JS::RootedObject o(engine_->cx(), obj);
  bool is_array = false;
  return JS::IsArrayObject(engine_->cx(), o, &is_array) && is_array;
}

bool Value::IsArrayBuffer() {
  JSObject* obj = Object();
  return obj && JS::IsArrayBufferObject(obj);
}

bool Value::IsFunction() {
  JSObject* obj = Object();
  return obj && JS::IsCallable(obj);
}

// Objects are the same only by identity. Primitives follow SameValue: strings compare by content,
// NaN equals NaN, and 0 differs from -0.
bool Value::IsSame(CefRefPtr<CefV8Value> that) {
  if (!that || !engine_->OnEngineThread()) return false;
  JS::Value other = Value::Of(that);
  if (value_.isObject() || other.isObject()) return value_.get() == other;
  AnyRealm realm(engine_);
  JS::RootedValue a(engine_->cx(), value_), b(engine_->cx(), other);
  bool same = false;
  return JS::SameValue(engine_->cx(), a, b, &same) && same;
}

// Doubles wrap modulo 2^32 instead of clamping: 4294967297.0 gives 1. Strings and objects aren't
// converted and give 0.
int32_t Value::GetIntValue() {
  if (value_.isInt32()) return value_.toInt32();
  if (value_.isDouble()) return JS::ToInt32(value_.toDouble());
  return value_.isBoolean() ? value_.toBoolean() : 0;
}

CefString Value::GetStringValue() {
  if (!value_.isString() || !engine_->OnEngineThread()) return {};
  AnyRealm realm(engine_);
  JS::RootedString s(engine_->cx(), value_.toString());
  return Utf8(engine_->cx(), s);
}

// Looks along the prototype chain too, so a plain object has "toString" although GetKeys doesn't
// list it.
bool Value::HasValue(const CefString& key) {
  JSObject* obj = Object();
  if (!obj) return false;
  JSContext* cx = engine_->cx();
  JSAutoRealm realm(cx, obj);
  JS::RootedObject o(cx, obj);
  JS::RootedId id(cx);
  bool found = false;
  if (!ToId(cx, key, &id) || !JS_HasPropertyById(cx, o, id, &found)) JS_ClearPendingException(cx);
  return found;
}

bool Value::DeleteValue(const CefString& key) {
  JSObject* obj = Object();
  if (!obj) return false;
  JSContext* cx = engine_->cx();
  JSAutoRealm realm(cx, obj);
  JS::RootedObject o(cx, obj);
  JS::RootedId id(cx);
  JS::ObjectOpResult result;
  if (!ToId(cx, key, &id) || !JS_DeletePropertyById(cx, o, id, result)) {
    JS_ClearPendingException(cx);
    return false;
  }
  // The engine call succeeds without an exception even when the property can't be deleted; only
  // `result` tells. Deleting a missing property counts as success.
  return result.ok();
}

CefRefPtr<CefV8Value> Value::GetValue(const CefString& key) {
  JSObject* obj = Object();
  if (!obj) return nullptr;
  JSContext* cx = engine_->cx();
  JSAutoRealm realm(cx, obj);
  JS::RootedObject o(cx, obj);
  JS::RootedId id(cx);
  JS::RootedValue v(cx);
  // A throwing getter reads as a failure, not as an exception in C++.
  if (!ToId(cx, key, &id) || !JS_GetPropertyById(cx, o, id, &v)) {
    JS_ClearPendingException(cx);
    return nullptr;
  }
  return Make(engine_, v);
}

CefRefPtr<CefV8Value> Value::GetValue(int index) {
  JSObject* obj = Object();
  // A negative index must stop here: the cast below would turn -1 into 4294967295. An index past
  // the end isn't a failure and reads as undefined.
  if (!obj || index < 0) return nullptr;
  JSContext* cx = engine_->cx();
  JSAutoRealm realm(cx, obj);
  JS::RootedObject o(cx, obj);
  JS::RootedValue v(cx);
  if (!JS_GetElement(cx, o, static_cast<uint32_t>(index), &v)) {
    JS_ClearPendingException(cx);
    return nullptr;
  }
  return Make(engine_, v);
}

// Defines an own property instead of assigning, so no setter runs and the attributes take effect.
// The enumerable flag is the inverse of DONTENUM: NONE gives JSPROP_ENUMERATE alone, and READONLY
// adds JSPROP_READONLY to it.
bool Value::SetValue(const CefString& key, CefRefPtr<CefV8Value> value, cef_v8_propertyattribute_t attribute) {
  JSObject* obj = Object();
  if (!obj || !value) return false;
  JSContext* cx = engine_->cx();
  JSAutoRealm realm(cx, obj);
  JS::RootedObject o(cx, obj);
  JS::RootedId id(cx);
  JS::RootedValue v(cx, Value::Of(value));
  unsigned flags = 0;
  if (!(attribute & V8_PROPERTY_ATTRIBUTE_DONTENUM)) flags |= JSPROP_ENUMERATE;
  if (attribute & V8_PROPERTY_ATTRIBUTE_READONLY) flags |= JSPROP_READONLY;
  if (attribute & V8_PROPERTY_ATTRIBUTE_DONTDELETE) flags |= JSPROP_PERMANENT;
  if (!ToId(cx, key, &id) || !JS_DefinePropertyById(cx, o, id, v, flags)) {
    JS_ClearPendingException(cx);
    return false;
  }
  return true;
}

bool Value::SetValue(int index, CefRefPtr<CefV8Value> value) {
  JSObject* obj = Object();
  if (!obj || !value || index < 0) return false;
  JSContext* cx = engine_->cx();
  JSAutoRealm realm(cx, obj);
  JS::RootedObject o(cx, obj);
  JS::RootedValue v(cx, Value::Of(value));
  // Plain assignment, unlike the keyed overload: a setter may run, and writing past an array's end
  // makes it longer.
  if (!JS_SetElement(cx, o, static_cast<uint32_t>(index), v)) {
    JS_ClearPendingException(cx);
    return false;
  }
  return true;
}

bool Value::GetKeys(std::vector<CefString>& keys) {
  keys.clear();
  JSObject* obj = Object();
  if (!obj) return false;
  JSContext* cx = engine_->cx();
  JSAutoRealm realm(cx, obj);
  JS::RootedObject o(cx, obj);
  JS::RootedIdVector ids(cx);
  // Without further flags this yields own enumerable keys and leaves symbols out. Index keys
  // arrive as integer ids and are spelled out below, so [5, 6] gives "0" and "1".
  if (!js::GetPropertyKeys(cx, o, JSITER_OWNONLY, &ids)) {
    JS_ClearPendingException(cx);
    return false;
  }
  for (size_t i = 0; i < ids.length(); ++i) {
    if (ids[i].isInt()) {
      keys.push_back(std::to_string(ids[i].toInt()));
    } else if (ids[i].isString()) {
      JS::RootedString s(cx, ids[i].toString());
      keys.push_back(Utf8(cx, s));
    }
  }
  return true;
}

int Value::GetArrayLength() {
  if (!IsArray()) return 0;
  JSContext* cx = engine_->cx();
  JSAutoRealm realm(cx, Object());
  JS::RootedObject o(cx, Object());
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, o, &length)) JS_ClearPendingException(cx);
  return static_cast<int>(length);
}

size_t Value::GetArrayBufferByteLength() {
  JSObject* obj = Object();
  return obj && JS::IsArrayBufferObject(obj) ? JS::GetArrayBufferByteLength(obj) : 0;
}

CefString Value::GetFunctionName() {
  if (!IsFunction()) return {};
  CefRefPtr<CefV8Value> name = GetValue("name");
  return name ? name->GetStringValue() : CefString();
}

CefRefPtr<CefV8Value> Value::ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> object,
                                                        const CefV8ValueList& arguments) {
  // Cleared first, so the exception kept here belongs to the latest call.
  exception_ = nullptr;
  if (!IsFunction()) return nullptr;
  JSContext* cx = engine_->cx();
  JSObject* home = context ? static_cast<Context*>(context.get())->Global() : Object();
  JSAutoRealm realm(cx, home);
  JS::RootedValueVector args(cx);
  for (const CefRefPtr<CefV8Value>& a : arguments) {
    if (!args.append(Value::Of(a))) return nullptr;
  }
  // No receiver: undefined, which a sloppy-mode function sees as the global.
  JS::RootedValue receiver(cx, object ? Value::Of(object) : JS::UndefinedValue());
  JS::RootedValue function(cx, value_);
  JS::RootedValue result(cx);
  if (!JS::Call(cx, receiver, function, JS::HandleValueArray(args), &result)) {
    exception_ = TakeException(cx);
    return nullptr;
  }
  return Make(engine_, result);
}

CefRefPtr<CefV8Value> MakeUndefined() {
  return Create([](JSContext*, JS::MutableHandleValue v) { return v.setUndefined(), true; });
}
CefRefPtr<CefV8Value> MakeNull() {
  return Create([](JSContext*, JS::MutableHandleValue v) { return v.setNull(), true; });
}
CefRefPtr<CefV8Value> MakeBool(bool value) {
  return Create([=](JSContext*, JS::MutableHandleValue v) { return v.setBoolean(value), true; });
}
CefRefPtr<CefV8Value> MakeInt(int32_t value) {
  return Create([=](JSContext*, JS::MutableHandleValue v) { return v.setInt32(value), true; });
}
// setNumber stores an int32 when the value fits and a double otherwise: 7 becomes an int32,
// 4000000000 a double. IsUInt therefore has to handle both forms.
CefRefPtr<CefV8Value> MakeUInt(uint32_t value) {
  return Create([=](JSContext*, JS::MutableHandleValue v) { return v.setNumber(value), true; });
}
CefRefPtr<CefV8Value> MakeDouble(double value) {
  return Create([=](JSContext*, JS::MutableHandleValue v) { return v.setNumber(value), true; });
}
CefRefPtr<CefV8Value> MakeString(const CefString& value) {
  return Create([&](JSContext* cx, JS::MutableHandleValue v) {
    JSString* s = JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(value.c_str(), value.length()));
    if (s) v.setString(s);
    return s != nullptr;
  });
}
CefRefPtr<CefV8Value> MakeObject() {
  return Create([](JSContext* cx, JS::MutableHandleValue v) {
    JSObject* o = JS_NewPlainObject(cx);
    if (o) v.setObject(*o);
    return o != nullptr;
  });
}
CefRefPtr<CefV8Value> MakeArray(int length) {
  return Create([=](JSContext* cx, JS::MutableHandleValue v) {
    JSObject* o = JS::NewArrayObject(cx, length > 0 ? size_t(length) : 0);
    if (o) v.setObject(*o);
    return o != nullptr;
  });
}
// A null `buffer` with a length gives a zero-filled buffer. `o` isn't rooted, so nothing that can
// collect garbage may come between its creation and setObject.
CefRefPtr<CefV8Value> MakeArrayBufferCopy(const void* buffer, size_t length) {
  return Create([=](JSContext* cx, JS::MutableHandleValue v) {
    JSObject* o = JS::NewArrayBuffer(cx, length);
    if (!o) return false;
    if (length && buffer) {
      JS::AutoCheckCannotGC nogc;  // the data pointer is good only until the engine may move things
      bool shared;
      std::memcpy(JS::GetArrayBufferData(o, &shared, nogc), buffer, length);
    }
    v.setObject(*o);
    return true;
  });
}
CefRefPtr<CefV8Value> MakeArrayBuffer(void* buffer, size_t length,
                                      CefRefPtr<CefV8ArrayBufferReleaseCallback> release) {
  if (!buffer || length == 0) {
    // Nothing to keep: the engine makes its own empty buffer and the memory goes back at once.
    CefRefPtr<CefV8Value> empty = MakeArrayBufferCopy(nullptr, 0);
    if (empty && release && buffer) release->ReleaseBuffer(buffer);
    return empty;
  }
  // Once the buffer exists, the engine holds the memory and gives it up through FreeExternal. If
  // creation fails, only the record is deleted and ReleaseBuffer isn't called, so the memory stays
  // with the caller.
  return Create([&](JSContext* cx, JS::MutableHandleValue v) {
    auto* external = new ExternalBuffer{release};
    JSObject* o = JS::NewExternalArrayBuffer(cx, length, buffer, FreeExternal, external);
    if (!o) {
      delete external;
      return false;
    }
    v.setObject(*o);
    return true;
  });
}

}  // namespace cefrt
