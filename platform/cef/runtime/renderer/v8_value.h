#pragma once
// A JavaScript value as the API's V8 value, and the API's value factories.
//
// Tests: platform/cef/v8_test.cpp (the V8 API through the loaded library).

#include <jsc/jsc.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platform/cef/cef_v8.h"
#include "platform/cef/runtime/common/gref.h"
#include "platform/cef/runtime/renderer/engine.h"

namespace cefrt {

// The text of a JavaScript string, as UTF-8 (NUL characters kept, unpaired surrogates as U+FFFD).
std::string StringOf(JSCValue* string);

class Value : public CefV8Value {
 public:
  // What a value is, found once: every question about a value is a call into the engine, and a
  // value's kind never changes.
  enum class Kind : uint8_t { kUnknown, kUndefined, kNull, kBool, kNumber, kString, kObject };

  // Takes over the reference `value` holds.
  Value(Engine* engine, GRef<JSCValue> value);
  ~Value() override;
  static CefRefPtr<CefV8Value> Make(Engine* engine, GRef<JSCValue> value) {
    return value ? new Value(engine, std::move(value)) : nullptr;
  }
  // A value whose kind the caller knows (with its number or boolean).
  static CefRefPtr<CefV8Value> MakeKnown(Engine* engine, GRef<JSCValue> value, Kind kind, double number = 0,
                                         bool flag = false) {
    if (!value) return nullptr;
    auto* v = new Value(engine, std::move(value));
    v->kind_ = kind;
    v->number_ = number;
    v->flag_ = flag;
    return v;
  }
  // The engine value of an API value (null for null or a value the engine has let go of).
  static JSCValue* Of(const CefRefPtr<CefV8Value>& value) {
    return value ? static_cast<Value*>(value.get())->value_.get() : nullptr;
  }

  bool IsValid() override { return value_ && engine_ && engine_->OnEngineThread(); }
  bool IsUndefined() override;
  bool IsNull() override;
  bool IsBool() override;
  bool IsInt() override;
  bool IsUInt() override;
  bool IsDouble() override;
  bool IsDate() override;
  bool IsString() override;
  bool IsObject() override;
  bool IsArray() override;
  bool IsArrayBuffer() override;
  bool IsFunction() override;
  bool IsSame(CefRefPtr<CefV8Value> that) override;
  bool GetBoolValue() override;
  int32_t GetIntValue() override;
  uint32_t GetUIntValue() override { return static_cast<uint32_t>(GetIntValue()); }
  double GetDoubleValue() override;
  CefString GetStringValue() override;
  bool HasValue(const CefString& key) override;
  bool DeleteValue(const CefString& key) override;
  CefRefPtr<CefV8Value> GetValue(const CefString& key) override;
  CefRefPtr<CefV8Value> GetValue(int index) override;
  bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value, cef_v8_propertyattribute_t attribute) override;
  bool SetValue(int index, CefRefPtr<CefV8Value> value) override;
  bool GetKeys(std::vector<CefString>& keys) override;
  int GetArrayLength() override;
  size_t GetArrayBufferByteLength() override;
  CefString GetFunctionName() override;
  CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) override {
    return ExecuteFunctionWithContext(nullptr, object, arguments);
  }
  CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> object,
                                                   const CefV8ValueList& arguments) override;
  bool HasException() override { return exception_ != nullptr; }
  CefRefPtr<CefV8Exception> GetException() override { return exception_; }
  bool ClearException() override {
    exception_ = nullptr;
    return true;
  }

  // The engine is shutting down: the value lets go of the engine's.
  void LetGo() {
    value_.reset();
    engine_ = nullptr;
  }

 private:
  friend class Engine;
  // The value, when the caller is on the engine's thread and the engine still holds it.
  JSCValue* Live() const { return IsLive() ? value_.get() : nullptr; }
  bool IsLive() const { return value_ && engine_ && engine_->OnEngineThread(); }
  // Its kind; kUnknown when it is not live.
  Kind KindOf();
  // The object, when this is one.
  JSCValue* Object() { return KindOf() == Kind::kObject ? value_.get() : nullptr; }

  Engine* engine_;
  GRef<JSCValue> value_;
  Kind kind_ = Kind::kUnknown;
  double number_ = 0;  // kNumber
  bool flag_ = false;  // kBool
  CefRefPtr<CefV8Exception> exception_;
  Value* prev_ = nullptr;  // the engine's list of live values
  Value* next_ = nullptr;
  IMPLEMENT_REFCOUNTING(Value);
};

// Value factories of the API (null off the engine's thread).
CefRefPtr<CefV8Value> MakeUndefined();
CefRefPtr<CefV8Value> MakeNull();
CefRefPtr<CefV8Value> MakeBool(bool value);
CefRefPtr<CefV8Value> MakeInt(int32_t value);
CefRefPtr<CefV8Value> MakeUInt(uint32_t value);
CefRefPtr<CefV8Value> MakeDouble(double value);
CefRefPtr<CefV8Value> MakeString(const CefString& value);
CefRefPtr<CefV8Value> MakeObject();
CefRefPtr<CefV8Value> MakeArray(int length);
// The engine never works on memory it does not own: the bytes are copied into a buffer of the
// engine's, and `release` gets `buffer` back before this returns.
CefRefPtr<CefV8Value> MakeArrayBuffer(void* buffer, size_t length, CefRefPtr<CefV8ArrayBufferReleaseCallback> release);
CefRefPtr<CefV8Value> MakeArrayBufferCopy(const void* buffer, size_t length);

}  // namespace cefrt
