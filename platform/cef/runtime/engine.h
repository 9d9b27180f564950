#pragma once
// The JavaScript engine behind the V8 API: SpiderMonkey, one engine per process, owned by the
// thread that first uses it. All script globals share one compartment, so values pass between
// contexts without wrappers.

#include <jsapi.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/cef/cef_browser.h"
#include "platform/cef/cef_v8.h"

namespace cefrt {

class Context;

// One `native function` of an extension. Kept for the life of the process once made: functions
// in live globals point at it even after the extensions are forgotten (then it does nothing).
struct NativeBinding {
  std::string name;
  CefRefPtr<CefV8Handler> handler;
};

class Engine {
 public:
  // The engine, created on first use; null on any thread but its own, or when it cannot start.
  static Engine* Get();
  // The engine if it exists and the caller is on its thread.
  static Engine* Existing();

  JSContext* cx() const { return cx_; }
  JSObject* SystemGlobal() const { return *system_global_; }
  bool OnEngineThread() const { return std::this_thread::get_id() == thread_; }

  // False for an empty or taken name.
  bool RegisterExtension(const CefString& name, const CefString& code, CefRefPtr<CefV8Handler> handler);
  void ForgetExtensions();
  // A new global with the standard classes and every extension evaluated, in registration order.
  // An extension that throws is skipped. Null when the global cannot be made.
  CefRefPtr<Context> CreateContext(CefFrame* frame);

  // The context of the running script or, failing that, the innermost entered one.
  Context* CurrentContext();
  Context* EnteredContext() { return entered_.empty() ? nullptr : entered_.back().context.get(); }
  bool Enter(Context* context);
  bool Exit(Context* context);

  void CollectGarbage() { JS_GC(cx_); }

  NativeBinding* Binding(int extension, const std::string& name);

 private:
  Engine() = default;
  bool Start();
  static void ShutDownAtExit();

  struct Extension {
    std::string name;
    std::string code;  // rewritten
    std::vector<NativeBinding*> natives;
  };
  struct Entered {
    CefRefPtr<Context> context;  // kept alive while entered
    JS::Realm* previous;
  };

  JSContext* cx_ = nullptr;
  std::unique_ptr<JS::PersistentRootedObject> system_global_;
  std::thread::id thread_;
  std::vector<Extension> extensions_;
  std::vector<std::unique_ptr<NativeBinding>> bindings_;  // never shrinks; see NativeBinding
  std::vector<Entered> entered_;
};

// Makes sure the engine is in some realm: the current one, or else the engine's own global.
class AnyRealm {
 public:
  explicit AnyRealm(Engine* engine) {
    if (!JS::GetCurrentRealmOrNull(engine->cx())) realm_.emplace(engine->cx(), engine->SystemGlobal());
  }

 private:
  std::optional<JSAutoRealm> realm_;
};

class Exception : public CefV8Exception {
 public:
  Exception(std::string message, std::string file, int line)
      : message_(std::move(message)), file_(std::move(file)), line_(line) {}
  CefString GetMessage() override { return message_; }
  CefString GetScriptResourceName() override { return file_; }
  int GetLineNumber() override { return line_; }

 private:
  std::string message_, file_;
  int line_;
  IMPLEMENT_REFCOUNTING(Exception);
};

// Takes the pending exception off the engine, as a report for C++.
CefRefPtr<CefV8Exception> TakeException(JSContext* cx);

class Context : public CefV8Context {
 public:
  Context(Engine* engine, JS::HandleObject global, CefFrame* frame);
  ~Context() override;

  bool IsValid() override { return frame_ != nullptr; }
  CefRefPtr<CefFrame> GetFrame() override { return frame_; }
  CefRefPtr<CefV8Value> GetGlobal() override;
  bool Enter() override;
  bool Exit() override;
  bool IsSame(CefRefPtr<CefV8Context> that) override { return that.get() == this; }
  bool Eval(const CefString& code, const CefString& script_url, int start_line, CefRefPtr<CefV8Value>& retval,
            CefRefPtr<CefV8Exception>& exception) override;

  JSObject* Global() const { return global_; }
  // The frame is going away: the context stays usable for values held, but is no longer valid.
  void Detach() { frame_ = nullptr; }
  static Context* FromGlobal(JSObject* global);

 private:
  Engine* engine_;
  JS::PersistentRootedObject global_;
  CefFrame* frame_;  // not counted: the frame owns the context and detaches it
  IMPLEMENT_REFCOUNTING(Context);
};

class Value : public CefV8Value {
 public:
  Value(Engine* engine, JS::HandleValue value) : engine_(engine), value_(engine->cx(), value) {}
  static CefRefPtr<CefV8Value> Make(Engine* engine, JS::HandleValue value) { return new Value(engine, value); }
  // The engine value of an API value (undefined for null).
  static JS::Value Of(const CefRefPtr<CefV8Value>& value) {
    return value ? static_cast<Value*>(value.get())->value_.get() : JS::UndefinedValue();
  }

  bool IsValid() override { return true; }
  bool IsUndefined() override { return value_.isUndefined(); }
  bool IsNull() override { return value_.isNull(); }
  bool IsBool() override { return value_.isBoolean(); }
  bool IsInt() override;
  bool IsUInt() override;
  bool IsDouble() override { return value_.isNumber(); }
  bool IsDate() override;
  bool IsString() override { return value_.isString(); }
  bool IsObject() override { return value_.isObject(); }
  bool IsArray() override;
  bool IsArrayBuffer() override;
  bool IsFunction() override;
  bool IsSame(CefRefPtr<CefV8Value> that) override;
  bool GetBoolValue() override { return value_.isBoolean() && value_.toBoolean(); }
  int32_t GetIntValue() override;
  uint32_t GetUIntValue() override { return static_cast<uint32_t>(GetIntValue()); }
  double GetDoubleValue() override { return value_.isNumber() ? value_.toNumber() : 0.0; }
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

 private:
  // The object, when this is one and the caller is on the engine's thread.
  JSObject* Object() const;

  Engine* engine_;
  JS::PersistentRootedValue value_;
  CefRefPtr<CefV8Exception> exception_;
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
CefRefPtr<CefV8Value> MakeArrayBuffer(void* buffer, size_t length, CefRefPtr<CefV8ArrayBufferReleaseCallback> release);
CefRefPtr<CefV8Value> MakeArrayBufferCopy(const void* buffer, size_t length);

}  // namespace cefrt
