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
//
// The engine's API objects have headers of their own: contexts (v8_context.h) and values
// (v8_value.h).
//
// Tests: platform/cef/v8_test.cpp (the V8 API through the loaded library), and the bridges' tests in
// webhost/bridge/.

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

}  // namespace cefrt
