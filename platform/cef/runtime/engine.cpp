#include "platform/cef/runtime/engine.h"

#include <jsfriendapi.h>  // functions with reserved slots
#include <js/CompilationAndEvaluation.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/PropertyAndElement.h>
#include <js/SourceText.h>

#include <cstdlib>
#include <mutex>

#include "platform/cef/runtime/native_rewrite.h"
#include "platform/cef/runtime/render_side.h"

namespace cefrt {
namespace {

// Large scenes travel as array buffers; the engine's default 32 MB heap limit is far too small.
constexpr uint32_t kHeapLimitBytes = 2u << 30;
constexpr const char* kFactoryName = "__cefNative";
// Slot of a script global that points at its Context (absent in the engine's own global). Slots
// below JSCLASS_GLOBAL_APPLICATION_SLOTS are the embedder's; the ones after belong to the engine.
constexpr uint32_t kContextSlot = 0;

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

Engine* g_engine = nullptr;
std::once_flag g_engine_once;

std::string Utf8(JSContext* cx, JSString* str) {
  JS::RootedString s(cx, str);
  JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, s);
  return chars ? std::string(chars.get()) : std::string();
}

// Every `native function` becomes one of these; reserved slot 0 points at its NativeBinding.
bool NativeTrampoline(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* binding = static_cast<NativeBinding*>(js::GetFunctionNativeReserved(&args.callee(), 0).toPrivate());
  Engine* engine = Engine::Existing();
  args.rval().setUndefined();
  if (!binding->handler || !engine) return true;
  JS::RootedObject self(cx);
  if (!args.computeThis(cx, &self)) return false;  // an undefined receiver becomes the global
  CefV8ValueList arguments;
  arguments.reserve(args.length());
  for (unsigned i = 0; i < args.length(); ++i) arguments.push_back(Value::Make(engine, args[i]));
  JS::RootedValue receiver(cx, JS::ObjectValue(*self));
  CefRefPtr<CefV8Value> object = Value::Make(engine, receiver);
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  CefRefPtr<CefV8Handler> handler = binding->handler;  // the handler may forget itself meanwhile
  if (!handler->Execute(binding->name, object, arguments, retval, exception)) return true;
  if (!exception.empty()) {
    JS_ReportErrorUTF8(cx, "%s", exception.c_str());
    return false;
  }
  if (retval) args.rval().set(Value::Of(retval));
  return true;
}

// __cefNative(extension, "NAME"): the function bound to NAME. Made once per global; reserved
// slot 0 of the factory holds the cache, so the engine traces it.
bool NativeFactory(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Engine* engine = Engine::Existing();
  if (!engine || !args.get(0).isInt32() || !args.get(1).isString()) {
    JS_ReportErrorASCII(cx, "%s: extension and name expected", kFactoryName);
    return false;
  }
  int extension = args[0].toInt32();
  std::string name = Utf8(cx, args[1].toString());
  NativeBinding* binding = engine->Binding(extension, name);
  if (!binding) {
    JS_ReportErrorASCII(cx, "%s: no such native function", kFactoryName);
    return false;
  }
  JS::RootedObject cache(cx, &js::GetFunctionNativeReserved(&args.callee(), 0).toObject());
  std::string key = std::to_string(extension) + "/" + name;
  JS::RootedValue hit(cx);
  if (!JS_GetProperty(cx, cache, key.c_str(), &hit)) return false;
  if (hit.isObject()) {
    args.rval().set(hit);
    return true;
  }
  JSFunction* fn = js::NewFunctionWithReserved(cx, NativeTrampoline, 0, 0, name.c_str());
  if (!fn) return false;
  JS::RootedObject fobj(cx, JS_GetFunctionObject(fn));
  js::SetFunctionNativeReserved(fobj, 0, JS::PrivateValue(binding));
  args.rval().setObject(*fobj);
  return JS_SetProperty(cx, cache, key.c_str(), args.rval());
}

}  // namespace

CefRefPtr<CefV8Exception> TakeException(JSContext* cx) {
  if (!JS_IsExceptionPending(cx)) return new Exception("uncatchable error", "", 0);
  JS::ExceptionStack stack(cx);
  if (!JS::StealPendingExceptionStack(cx, &stack)) return new Exception("unknown error", "", 0);
  JS::ErrorReportBuilder report(cx);
  if (!report.init(cx, stack, JS::ErrorReportBuilder::WithSideEffects)) {
    JS_ClearPendingException(cx);
    return new Exception("unknown error", "", 0);
  }
  const char* message = report.toStringResult().c_str();
  JSErrorReport* r = report.report();
  return new Exception(message ? message : "", r && r->filename ? r->filename : "", r ? int(r->lineno) : 0);
}

Engine* Engine::Get() {
  std::call_once(g_engine_once, [] {
    auto* engine = new Engine();
    if (engine->Start()) g_engine = engine;  // a failed start leaves no engine, once and for all
  });
  return Existing();
}

Engine* Engine::Existing() { return g_engine && g_engine->OnEngineThread() ? g_engine : nullptr; }

// The engine lives until the process ends: JS_ShutDown cannot be undone, and tests and processes
// may create contexts until they end. It must be shut down before the engine library's own static
// destructors run, though, or they find its helper threads still holding their locks; an exit
// handler registered after the library was loaded runs before them.
void Engine::ShutDownAtExit() {
  Engine* engine = g_engine;
  if (!engine || !engine->OnEngineThread()) return;  // exit from another thread: leave it be
  RenderSide::Get().Reset();
  engine->ForgetExtensions();
  engine->system_global_.reset();
  // Values C++ still holds are unrooted by the engine here; their later release is harmless.
  JS_DestroyContext(engine->cx_);
  JS_ShutDown();
  g_engine = nullptr;
  delete engine;
}

bool Engine::Start() {
  thread_ = std::this_thread::get_id();
  if (!JS_Init()) return false;
  cx_ = JS_NewContext(kHeapLimitBytes);
  if (!cx_) return false;
  JS_SetGCParameter(cx_, JSGC_MAX_BYTES, kHeapLimitBytes);
  if (!JS::InitSelfHostedCode(cx_)) return false;
  JS::RealmOptions options;
  JS::RootedObject global(cx_, JS_NewGlobalObject(cx_, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
  if (!global) return false;
  {
    JSAutoRealm realm(cx_, global);
    if (!JS::InitRealmStandardClasses(cx_)) return false;
  }
  system_global_ = std::make_unique<JS::PersistentRootedObject>(cx_, global);
  std::atexit(ShutDownAtExit);
  return true;
}

bool Engine::RegisterExtension(const CefString& name, const CefString& code, CefRefPtr<CefV8Handler> handler) {
  if (name.empty()) return false;
  for (const Extension& e : extensions_)
    if (e.name == name.ToString()) return false;
  int id = static_cast<int>(extensions_.size());
  RewrittenExtension rewritten = RewriteNativeDeclarations(code, kFactoryName, id);
  Extension extension{name, std::move(rewritten.code), {}};
  for (const std::string& native : rewritten.natives) {
    bindings_.push_back(std::make_unique<NativeBinding>(NativeBinding{native, handler}));
    extension.natives.push_back(bindings_.back().get());
  }
  extensions_.push_back(std::move(extension));
  return true;
}

void Engine::ForgetExtensions() {
  for (auto& binding : bindings_) binding->handler = nullptr;
  extensions_.clear();
}

NativeBinding* Engine::Binding(int extension, const std::string& name) {
  if (extension < 0 || extension >= static_cast<int>(extensions_.size())) return nullptr;
  for (NativeBinding* b : extensions_[static_cast<size_t>(extension)].natives)
    if (b->name == name) return b;
  return nullptr;
}

CefRefPtr<Context> Engine::CreateContext(CefFrame* frame) {
  JS::RealmOptions options;
  // One compartment for all: values cross between frames as they are.
  options.creationOptions().setExistingCompartment(*system_global_);
  JS::RootedObject global(cx_, JS_NewGlobalObject(cx_, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
  if (!global) return nullptr;
  JSAutoRealm realm(cx_, global);
  if (!JS::InitRealmStandardClasses(cx_)) return nullptr;
  JSFunction* factory = js::DefineFunctionWithReserved(cx_, global, kFactoryName, NativeFactory, 2, 0);
  if (!factory) return nullptr;
  JS::RootedObject factory_object(cx_, JS_GetFunctionObject(factory));
  JS::RootedObject cache(cx_, JS_NewObjectWithGivenProto(cx_, nullptr, nullptr));
  if (!cache) return nullptr;
  js::SetFunctionNativeReserved(factory_object, 0, JS::ObjectValue(*cache));
  CefRefPtr<Context> context = new Context(this, global, frame);
  for (const Extension& extension : extensions_) {
    JS::CompileOptions compile(cx_);
    compile.setFileAndLine(extension.name.c_str(), 1);
    JS::SourceText<mozilla::Utf8Unit> source;
    JS::RootedValue ignored(cx_);
    if (!source.init(cx_, extension.code.data(), extension.code.size(), JS::SourceOwnership::Borrowed) ||
        !JS::Evaluate(cx_, compile, source, &ignored)) {
      TakeException(cx_);  // a broken extension must not keep the page from running
    }
  }
  return context;
}

Context* Engine::CurrentContext() {
  if (JS::GetCurrentRealmOrNull(cx_)) {
    if (Context* c = Context::FromGlobal(JS::CurrentGlobalOrNull(cx_))) return c;
  }
  return EnteredContext();
}

bool Engine::Enter(Context* context) {
  entered_.push_back({context, JS::EnterRealm(cx_, context->Global())});
  return true;
}

bool Engine::Exit(Context* context) {
  if (entered_.empty() || entered_.back().context != context) return false;  // brackets must nest
  JS::LeaveRealm(cx_, entered_.back().previous);
  entered_.pop_back();
  return true;
}

Context::Context(Engine* engine, JS::HandleObject global, CefFrame* frame)
    : engine_(engine), global_(engine->cx(), global), frame_(frame) {
  JS::SetReservedSlot(global_, kContextSlot, JS::PrivateValue(this));
}

Context::~Context() { JS::SetReservedSlot(global_, kContextSlot, JS::UndefinedValue()); }

Context* Context::FromGlobal(JSObject* global) {
  if (!global || JS::GetClass(global) != &kGlobalClass) return nullptr;
  JS::Value slot = JS::GetReservedSlot(global, kContextSlot);
  return slot.isUndefined() ? nullptr : static_cast<Context*>(slot.toPrivate());
}

CefRefPtr<CefV8Value> Context::GetGlobal() {
  if (!engine_->OnEngineThread()) return nullptr;
  JS::RootedValue v(engine_->cx(), JS::ObjectValue(*global_));
  return Value::Make(engine_, v);
}

bool Context::Enter() { return engine_->OnEngineThread() && engine_->Enter(this); }
bool Context::Exit() { return engine_->OnEngineThread() && engine_->Exit(this); }

bool Context::Eval(const CefString& code, const CefString& script_url, int start_line, CefRefPtr<CefV8Value>& retval,
                   CefRefPtr<CefV8Exception>& exception) {
  retval = nullptr;
  exception = nullptr;
  if (!engine_->OnEngineThread()) return false;
  JSContext* cx = engine_->cx();
  JSAutoRealm realm(cx, global_);
  JS::CompileOptions options(cx);
  options.setFileAndLine(script_url.c_str(), start_line > 0 ? unsigned(start_line) : 1);
  JS::SourceText<mozilla::Utf8Unit> source;
  JS::RootedValue result(cx);
  if (!source.init(cx, code.c_str(), code.length(), JS::SourceOwnership::Borrowed) ||
      !JS::Evaluate(cx, options, source, &result)) {
    exception = TakeException(cx);
    return false;
  }
  retval = Value::Make(engine_, result);
  return true;
}

}  // namespace cefrt
