#pragma once
// The JavaScript engine behind the V8 API: JavaScriptCore through its GLib API. One engine per
// process, owned by the thread that first uses it: calls from any other thread fail (null, false,
// empty), and values and contexts are released on that thread too.
//
// Every script global (CreateContext) is a JSCContext of the engine's one JSCVirtualMachine, and the
// engine has one global of its own for values made outside any context. They share one heap, so
// values pass between contexts as they are; a JSCValue is tied to the context it was reached
// through only for where its operations report exceptions and which global a call without a
// receiver gets.
//
// JSCValue and JSCContext are GObjects, held here through GRef; a held JSCValue keeps its value from
// collection. At exit the engine lets go of every one of them, those of values C++ still holds
// included, so that the virtual machine and all its objects own are freed.

#include <jsc/jsc.h>

#include <memory>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/cef/cef_browser.h"
#include "platform/cef/cef_v8.h"
#include "platform/cef/runtime/common/gref.h"

namespace cefrt {

class Context;
class Value;

// One `native function` of an extension. Kept for the life of the process once made: functions
// in live globals point at it even after the extensions are forgotten (then it does nothing).
struct NativeBinding {
  // What an engine function for the binding knows: whether the script passes the receiver as its
  // first argument (any receiver but the calling frame's global).
  struct Entry {
    NativeBinding* binding;
    bool receiver;
  };
  NativeBinding(std::string name, CefRefPtr<CefV8Handler> handler)
      : name(std::move(name)), handler(std::move(handler)) {}
  NativeBinding(const NativeBinding&) = delete;
  NativeBinding& operator=(const NativeBinding&) = delete;

  std::string name;
  CefRefPtr<CefV8Handler> handler;
  Entry plain{this, false}, withReceiver{this, true};
};

// Script functions the engine calls to do what the GLib API has no call for. Each global has its
// own, so what they return is reached through that global's context.
struct Helpers {
  GRef<JSCValue> apply;  // Reflect.apply: a call with a given receiver
};

class Engine {
 public:
  // The engine, created on first use; null on any thread but its own, or when it cannot start.
  static Engine* Get();
  // The engine if it exists and the caller is on its thread.
  static Engine* Existing();
  // `release` runs first when the engine shuts down at exit, on its thread: what holds contexts and
  // values beyond the engine's own bookkeeping (the render side's browsers) lets go of them there.
  static void ReleaseAtExit(void (*release)());
  // In a web process the pages' globals live in the engine's virtual machine there, which the
  // engine must share: called before the first Get, it makes the engine start on `vm` instead of a
  // machine of its own.
  static void UseVirtualMachine(JSCVirtualMachine* vm);

  bool OnEngineThread() const { return std::this_thread::get_id() == thread_; }
  // Where values made now belong: the current context's global, else the engine's own.
  JSCContext* CreationContext();
  // The helpers of the global behind `context` (the engine's own for any other).
  const Helpers& HelpersOf(JSCContext* context);
  // System-wide helpers, made in the engine's own global.
  JSCValue* IsDateHelper() const { return isDate_.get(); }
  JSCValue* SameValueHelper() const { return sameValue_.get(); }
  JSCValue* KeysHelper() const { return keys_.get(); }
  JSCValue* GetHelper() const { return get_.get(); }
  JSCValue* HasHelper() const { return has_.get(); }
  JSCValue* DeleteHelper() const { return delete_.get(); }
  JSCValue* DefineHelper() const { return define_.get(); }
  // A string as it is, or with each unpaired surrogate as U+FFFD; null where the engine lacks it.
  JSCValue* WellFormedHelper() const { return wellFormed_.get(); }
  // Primitives made once: their values do not depend on the global they are reached through.
  JSCValue* Undefined() const { return undefined_.get(); }
  JSCValue* Null() const { return null_.get(); }
  JSCValue* Bool(bool value) const { return value ? true_.get() : false_.get(); }

  // False for an empty or taken name. An extension runs in the application's own frames only
  // (see AdoptContext), unless it is one of the runtime's own for `everyFrame`.
  bool RegisterExtension(const CefString& name, const CefString& code, CefRefPtr<CefV8Handler> handler,
                         bool everyFrame = false);
  void ForgetExtensions();
  // A new global with the standard classes and every extension evaluated, in registration order.
  // An extension that throws is skipped. Null when the global cannot be made.
  CefRefPtr<Context> CreateContext(CefFrame* frame);
  // The same for a global the web engine made for a page's frame (of the engine's machine). A frame
  // that does not show one of the application's own pages (`own` false) gets the extensions for
  // every frame alone: no native function, nor any way to one, exists in its global.
  CefRefPtr<Context> AdoptContext(JSCContext* global, CefFrame* frame, bool own);

  // The context of the running script (the one whose native function is being called) or of the
  // innermost Enter(), whichever began last; null when none.
  Context* CurrentContext();
  Context* EnteredContext();
  bool Enter(Context* context);
  bool Exit(Context* context);

  // A full, synchronous collection. Does nothing when the engine library does not offer one.
  void CollectGarbage();

  NativeBinding* Binding(int extension, const std::string& name);

  // Bookkeeping of what holds engine references, so that the engine can let go of all of them at
  // exit (values and contexts C++ still holds then become empty).
  void Track(Context* context);
  void Untrack(Context* context);
  Context* ContextOf(JSCContext* context);
  void Track(Value* value);
  void Untrack(Value* value);

  // A native function runs in `context` (null: a global the engine no longer knows) from Begin to
  // End, which takes what Begin returned and gives the RangeError the call is to throw (empty for
  // none).
  size_t BeginNativeCall(Context* context);
  std::string EndNativeCall(size_t call);
  // The native function running now throws a RangeError with `message` once it returns, whatever
  // its handler says: what it asked of the runtime could not be done. False when none runs.
  bool ThrowRangeErrorAfterCall(const std::string& message);

  Helpers MakeHelpers(JSCContext* context);

 private:
  Engine() = default;
  bool Start();
  // Makes `jsc` a context of the framework: the native factory, then the extensions.
  CefRefPtr<Context> Prepare(GRef<JSCContext> jsc, CefFrame* frame, bool own);
  static void ShutDownAtExit();

  struct Extension {
    std::string name;
    std::string code;  // rewritten
    std::vector<NativeBinding*> natives;
    bool everyFrame;
  };
  struct Current {
    CefRefPtr<Context> context;  // kept alive while it runs or is entered
    bool entered;
    std::string rangeError;  // a native call's, to throw when it returns
  };

  GRef<JSCVirtualMachine> vm_;
  GRef<JSCContext> system_;
  Helpers systemHelpers_;
  GRef<JSCValue> isDate_, sameValue_, keys_, get_, has_, delete_, define_, wellFormed_, undefined_, null_, true_,
      false_;
  std::thread::id thread_;
  std::vector<Extension> extensions_;
  std::vector<std::unique_ptr<NativeBinding>> bindings_;  // never shrinks; see NativeBinding
  std::vector<Current> stack_;
  std::unordered_map<JSCContext*, Context*> contexts_;
  Value* values_ = nullptr;  // every live Value, linked through Value::next_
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

// The text of a JavaScript string, as UTF-8 (NUL characters kept, unpaired surrogates as U+FFFD).
std::string StringOf(JSCValue* string);

// Takes the exception `context` holds, if any, as a report for C++; the context is left without one.
CefRefPtr<CefV8Exception> TakeException(JSCContext* context);

class Context : public CefV8Context {
 public:
  Context(Engine* engine, GRef<JSCContext> context, CefFrame* frame);
  ~Context() override;

  bool IsValid() override { return frame_ != nullptr; }
  CefRefPtr<CefFrame> GetFrame() override { return frame_; }
  CefRefPtr<CefV8Value> GetGlobal() override;
  bool Enter() override;
  bool Exit() override;
  bool IsSame(CefRefPtr<CefV8Context> that) override { return that.get() == this; }
  bool Eval(const CefString& code, const CefString& script_url, int start_line, CefRefPtr<CefV8Value>& retval,
            CefRefPtr<CefV8Exception>& exception) override;

  JSCContext* Jsc() const { return context_.get(); }
  JSCValue* Global() const { return global_.get(); }
  const Helpers& GetHelpers() const { return helpers_; }
  // The frame is going away: the context stays usable for values held, but is no longer valid.
  void Detach() { frame_ = nullptr; }
  // The engine is shutting down: every engine reference goes.
  void LetGo();

 private:
  friend class Engine;
  Engine* engine_;
  GRef<JSCContext> context_;
  GRef<JSCValue> global_;
  Helpers helpers_;
  CefFrame* frame_;  // not counted: the frame owns the context and detaches it
  IMPLEMENT_REFCOUNTING(Context);
};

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
